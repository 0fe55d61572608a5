#pragma once
// The folders that Windows keeps from standard users and, for programs
// without a manifest, redirects into the user's VirtualStore (UAC file
// virtualization): posix/ProtectedFolders.cpp and win32/ProtectedFolders.cpp.

#include <string>
#include <vector>

// This system's protected roots as full paths in UTF-8: Program Files (both
// of them on 64-bit Windows), the Windows folder and ProgramData. None on
// POSIX, where no folder is redirected. Asked of the system once a run.
const std::vector<std::string>& ProtectedRoots();

// A full path in the plain form the roots are spelled in: "\\?\C:\..." as
// "C:\...", "\\?\UNC\server\..." as "\\server\...", any other path as it is.
std::string WithoutLongPrefix(const std::string& path);

// Whether a full path is one of the roots or lies below one, letter case
// ignored as Windows ignores it; fullPath is as the system spells full paths,
// with backslashes. "C:\Program Files (x86)" is not below
// "C:\Program Files": only a separator ends a root.
bool IsBelowProtectedRoot(const std::string& fullPath, const std::vector<std::string>& roots);
