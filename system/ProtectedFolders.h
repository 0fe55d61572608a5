#pragma once
// The folders that Windows keeps from standard users and, for programs
// without a manifest, redirects into the user's VirtualStore.

#include <string>
#include <vector>

// Program Files (both on 64-bit Windows), the Windows folder and ProgramData;
// none on POSIX. Asked of the system once a run.
const std::vector<std::string>& ProtectedRoots();

// The form the roots are spelled in: "\\?\C:\..." as
// "C:\...", "\\?\UNC\server\..." as "\\server\...", any other path as it is.
std::string WithoutLongPrefix(const std::string& path);

// One of the roots or below one, letter case ignored as Windows ignores it;
// fullPath with backslashes. Only a separator ends a root: "C:\Program Files
// (x86)" is not below "C:\Program Files".
bool IsBelowProtectedRoot(const std::string& fullPath, const std::vector<std::string>& roots);
