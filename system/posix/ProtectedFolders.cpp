/*
 * On POSIX no folder counts as protected; the list is empty.
 */
#include "ProtectedFolders.h"

const std::vector<std::string>& ProtectedRoots()
{
    // Static, so the returned reference stays valid after each call.
    static const std::vector<std::string> none;
    return none;
}
