#pragma once
// Where Windows' file virtualization puts this user's per-user copies of a
// protected folder's files (the game reads those in place of the real
// files): the rule of the VirtualStore's path, and the question to the
// system (posix/PerUserCopies.cpp: none; win32/PerUserCopies.cpp: the
// user's local application data and the protected roots).

#include <string>

// The folder of the per-user copies of fullPath's files: the VirtualStore in
// localAppData followed by fullPath without its drive
// ("C:\Program Files\EA\Porsche" gives "LOCAL\VirtualStore\Program Files\EA\Porsche"),
// \\?\ aside, with a separator at the end where fullPath has one. Empty for
// a path without a drive letter (a network path), which is never redirected.
std::string VirtualStoreFolder(const std::string& localAppData, const std::string& fullPath);

// Where this user's per-user copies of the files of folder (in any form the
// system takes) lie, with a separator at the end; empty where no copy is ever
// used: on POSIX, and on Windows for a folder below no protected root.
std::string PerUserCopiesFolder(const std::string& folder);
