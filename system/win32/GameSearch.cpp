// The game search on Windows: the install folders of the installed programs
// and the root folders of the fixed drives.

#include "GameSearch.h"
#include "LetterCase.h"
#include "WindowsText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <set>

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

namespace {

// Where Windows lists the installed programs, for the machine and for this user.
const wchar_t UninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string WithoutQuotes(std::string path)
{
    // Some installers write the folder in quotes, as on a command line.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

// A program's InstallLocation, its variables expanded; false when it has none.
bool InstallLocation(HKEY uninstall, const wchar_t* program, REGSAM view, std::wstring& location)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(uninstall, program, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, bytes = 0;
    bool ok = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ) && bytes >= sizeof(wchar_t) && bytes < 65536;
    std::wstring value;
    if (ok) {
        // Room for a terminating zero that the value may lack.
        value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        ok = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                              &bytes) == ERROR_SUCCESS;
        value.resize(std::wcslen(value.c_str()));
    }
    RegCloseKey(key);
    if (!ok || value.empty()) return false;
    if (type == REG_EXPAND_SZ) {
        const DWORD length = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
        if (length == 0) return false;
        location.assign(length, L'\0');
        if (ExpandEnvironmentStringsW(value.c_str(), location.data(), length) == 0) return false;
        location.resize(std::wcslen(location.c_str()));
    } else {
        location = std::move(value);
    }
    return true;
}

// The InstallLocation of every program listed under one root and view.
void InstallLocations(HKEY root, REGSAM view, GameSearchBudget& budget, std::vector<std::string>& folders)
{
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(root, UninstallKey, 0, KEY_READ | view, &uninstall) != ERROR_SUCCESS) return;
    wchar_t name[256];
    for (DWORD index = 0; budget.Take(); ++index) {
        DWORD length = sizeof name / sizeof name[0];
        const LONG status = RegEnumKeyExW(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;  // a name too long for any program's key
        std::wstring value;
        if (!InstallLocation(uninstall, name, view, value)) continue;
        std::string folder = WithoutQuotes(WindowsText::Utf8(value));
        if (!folder.empty()) folders.push_back(std::move(folder));
    }
    RegCloseKey(uninstall);
}

}  // namespace

GameSearchPlaces GameSearchPlacesOfThisSystem(GameSearchBudget& budget)
{
    GameSearchPlaces places;
    places.otherFolders = false;
    // Both views: a 32-bit installer's entries lie in the 32-bit one, whichever program reads them.
    const REGSAM views[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
    std::vector<std::string> named;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM view : views) InstallLocations(root, view, budget, named);
    std::set<std::string> seen;
    for (std::string& folder : named)
        if (seen.insert(GameSearchSystem::Identity(folder)).second) places.installFolders.push_back(std::move(folder));

    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (DWORD(1) << letter))) continue;
        const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        // Removable, network and optical drives may be slow or ask for a disc.
        if (GetDriveTypeA(root.c_str()) == DRIVE_FIXED) places.driveRoots.push_back(root);
    }
    return places;
}

std::vector<std::string> GameSearchPlaceNames()
{
    return {"every fixed drive",
            "the install folders that the installed programs name (InstallLocation in the registry's Uninstall keys)"};
}
