// The game search on Windows: the root folders of the fixed drives.

#include "GameSearch.h"
#include "LetterCase.h"
#include "WindowsText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>

namespace GameSearchSystem {

bool ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    // Paths are UTF-8, as in the file services.
    std::wstring mask;
    if (!WindowsText::ToWide(Join(folder, "*"), mask)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(mask.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
        Entry entry;
        entry.name = WindowsText::Utf8(found.cFileName);
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Junctions such as "Application Data" lead back up the tree.
        entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A search lists only files on disk and folders.
        entry.regular = !entry.folder;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == ':')) return folder + name;
    return folder + "\\" + name;
}

std::string Identity(const std::string& folder)
{
    // Windows names do not count letter case.
    return FoldedName(folder);
}

}  // namespace GameSearchSystem

std::vector<std::string> GameSearchRoots()
{
    std::vector<std::string> roots;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (DWORD(1) << letter))) continue;
        const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        // Removable, network and optical drives may be slow or ask for a disc.
        if (GetDriveTypeA(root.c_str()) == DRIVE_FIXED) roots.push_back(root);
    }
    return roots;
}
