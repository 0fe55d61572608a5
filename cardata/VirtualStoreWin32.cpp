#include "VirtualStore.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the shell's headers build on it.
#include <knownfolders.h>
#include <shlobj.h>

#include "ProtectedFolders.h"
#include "WindowsText.h"

namespace {

// A path's full form with long names: the VirtualStore and the protected
// roots are spelled so, never with 8.3 names, doubled separators or \\?\.
std::wstring LongFullPath(std::wstring path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return {};
    if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring full(length, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (got == 0 || got >= length) return {};
    full.resize(got);
    // A folder that does not exist keeps the names as they are.
    const DWORD longLength = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (longLength == 0) return full;
    std::wstring longPath(longLength, L'\0');
    const DWORD longGot = GetLongPathNameW(full.c_str(), longPath.data(), longLength);
    if (longGot == 0 || longGot >= longLength) return full;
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
    std::wstring wide;
    if (!WindowsText::ToWide(folder, wide)) return {};
    const std::string full = WindowsText::Utf8(LongFullPath(wide));
    if (full.empty() || !IsBelowProtectedRoot(full, ProtectedRoots())) return {};
    std::string copies = VirtualStoreFolder(LocalAppData(), full);
    if (!copies.empty() && copies.back() != '\\') copies += '\\';
    return copies;
}
