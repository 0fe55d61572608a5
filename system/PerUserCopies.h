#pragma once
// Where Windows' file virtualization puts this user's per-user copies of a
// protected folder's files, which the game reads in place of the real ones.

#include <string>

// The VirtualStore in localAppData followed by fullPath without its drive
// ("C:\Program Files\EA\Porsche" gives "LOCAL\VirtualStore\Program Files\EA\Porsche"),
// \\?\ aside, with a separator at the end where fullPath has one. Empty for
// a path without a drive letter (a network path), which is never redirected.
std::string VirtualStoreFolder(const std::string& localAppData, const std::string& fullPath);

// With a separator at the end; empty where no copy is ever used: on POSIX,
// and on Windows for a folder below no protected root.
std::string PerUserCopiesFolder(const std::string& folder);
