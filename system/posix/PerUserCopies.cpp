#include "PerUserCopies.h"

// No folder is redirected on POSIX.
std::string PerUserCopiesFolder(const std::string&) { return {}; }
