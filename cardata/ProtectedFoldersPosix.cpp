/*
 * Off Windows no folder counts as protected, so the list of roots is empty.
 */
#include "ProtectedFolders.h"

std::vector<std::string> ProtectedRoots() { return {}; }
