#include "ProtectedFolders.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the shell's headers build on it.
#include <knownfolders.h>
#include <shlobj.h>

#include "WindowsText.h"

namespace {

void AddKnownFolder(std::vector<std::string>& roots, REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path && *path)
        roots.push_back(WindowsText::Utf8(path));
    CoTaskMemFree(path);
}

std::vector<std::string> AskedRoots()
{
    std::vector<std::string> roots;
    AddKnownFolder(roots, FOLDERID_ProgramFiles);
    AddKnownFolder(roots, FOLDERID_ProgramFilesX86);
    AddKnownFolder(roots, FOLDERID_Windows);
    AddKnownFolder(roots, FOLDERID_ProgramData);
    // A 32-bit process is told the x86 folder for both Program Files; the
    // 64-bit one is named only in the environment.
    wchar_t native[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
    if (length > 0 && length < MAX_PATH) roots.push_back(WindowsText::Utf8(native));
    return roots;
}

}  // namespace

const std::vector<std::string>& ProtectedRoots()
{
    // The system's folders do not move while a program runs: asked once.
    static const std::vector<std::string> roots = AskedRoots();
    return roots;
}
