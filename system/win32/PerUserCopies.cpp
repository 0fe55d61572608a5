#include "PerUserCopies.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the shell's headers build on it.
#include <knownfolders.h>
#include <shlobj.h>

#include "FileServices.h"
#include "ProtectedFolders.h"
#include "WindowsText.h"

namespace {

// A path's full form with long names: the VirtualStore and the protected
// roots are spelled so, never with 8.3 names, doubled separators or \\?\.
// Empty for a path without a drive letter, which no root holds: a network
// path is not asked of its server.
std::wstring LongFullPath(const std::string& path)
{
    std::string full;
    if (FileServices::FullPath(WithoutLongPrefix(path), full) != 0) return {};
    std::wstring wide;
    if (full.size() < 3 || full[1] != ':' || !WindowsText::ToWide(full, wide)) return {};
    // A folder that does not exist keeps the names as they are.
    const DWORD longLength = GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (longLength == 0) return wide;
    std::wstring longPath(longLength, L'\0');
    const DWORD longGot = GetLongPathNameW(wide.c_str(), longPath.data(), longLength);
    if (longGot == 0 || longGot >= longLength) return wide;
    longPath.resize(longGot);
    return longPath;
}

std::string LocalAppData()
{
    PWSTR path = nullptr;
    std::string local;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        local = WindowsText::Utf8(path);
    CoTaskMemFree(path);
    return local;
}

}  // namespace

std::string PerUserCopiesFolder(const std::string& folder)
{
    const std::string full = WindowsText::Utf8(LongFullPath(folder));
    if (full.empty() || !IsBelowProtectedRoot(full, ProtectedRoots())) return {};
    std::string copies = VirtualStoreFolder(LocalAppData(), full);
    if (!copies.empty() && copies.back() != '\\') copies += '\\';
    return copies;
}
