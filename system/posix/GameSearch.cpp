// The game search on Linux: the drive_c folders of the Wine prefixes, the
// launchers' among them.

#include "GameSearch.h"
#include "LauncherFiles.h"
#include "LetterCase.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GameSearchSystem {

bool ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    // O_DIRECTORY: a FIFO or a device under a folder's name is refused at once.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        Entry entry;
        entry.name = d->d_name;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode)   ? DT_LNK
                       : S_ISDIR(st.st_mode) ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_FIFO;
        }
        entry.link = type == DT_LNK;
        if (entry.link) {
            struct stat target;
            const bool leads = fstatat(dirfd(dir), d->d_name, &target, 0) == 0;
            entry.folder = leads && S_ISDIR(target.st_mode);
            entry.regular = leads && S_ISREG(target.st_mode);
        } else {
            entry.folder = type == DT_DIR;
            entry.regular = type == DT_REG;
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string Identity(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved)) return resolved;
    return folder;
}

}  // namespace GameSearchSystem

namespace {

namespace sys = GameSearchSystem;

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return {};
}

// The variable that names the player's own prefix.
const char* const PrefixVariable = "WINEPREFIX";

// Where Wine and the common launchers keep their prefixes, under the home
// folder; "*" stands for every folder there. The launcher names the place
// for the player; without one, the prefix's own path does. The games help
// names each by its words, where "~" stands for "~/" and the pattern;
// nullptr where the words of an entry above name it too.
const struct {
    const char* pattern;
    const char* launcher;
    const char* words;
} PrefixPatterns[] = {
    {".wine", nullptr, "~"},
    {".local/share/wineprefixes/*", nullptr, "~"},  // winetricks
    {"Games/*", nullptr, "~ (Lutris)"},
    {"Games/Heroic/Prefixes/default/*", "Heroic", "Heroic's (~ and those its settings name)"},
    {"Games/Heroic/Prefixes/*", "Heroic", nullptr},  // before 2.9
    {".var/app/*/data/wineprefixes/*", nullptr, "~"},  // Flatpak launchers
    {".local/share/bottles/bottles/*", "Bottles", "the bottles of Bottles and CrossOver"},
    {".var/app/com.usebottles.bottles/data/bottles/bottles/*", "Bottles", nullptr},  // Flatpak
    {".PlayOnLinux/wineprefix/*", "PlayOnLinux", "~"},
    {".cxoffice/*", "CrossOver", nullptr},
};

// Heroic's settings, which name the prefixes it made elsewhere: one file per
// game, and the defaults.
const char* const HeroicSettings[] = {
    ".config/heroic",
    ".var/app/com.heroicgameslauncher.hgl/config/heroic",
};

// The Steam installations; each lists its libraries, itself among them.
const char* const SteamFolders[] = {
    ".steam/steam",
    ".local/share/Steam",
    ".var/app/com.valvesoftware.Steam/data/Steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
};
const char* const SteamWords = "the Proton prefixes of every Steam library that Steam lists (Flatpak Steam too)";

// A prefix and the place it is for the player.
struct Prefix {
    std::string folder;
    std::string place;
};

// A path as the player reads it: the home folder as "~".
std::string Shown(const std::string& path, std::string home)
{
    while (!home.empty() && home.back() == '/') home.pop_back();
    if (!home.empty() && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

// Settings files are small; anything larger is no settings file.
constexpr off_t SettingsSizeLimit = 4 * 1024 * 1024;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A regular file's text; false when it is none, cannot be read or is too large.
bool ReadSettings(const std::string& path, std::string& text, GameSearchBudget& budget)
{
    text.clear();
    if (!budget.Take()) return false;
    // O_NONBLOCK: a FIFO under the name does not hold the search.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SettingsSizeLimit;
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        ok = text.size() <= static_cast<std::size_t>(SettingsSizeLimit);
    }
    close(fd);
    return ok;
}

// The folders a pattern names below base, in name order.
std::vector<std::string> Expand(const std::string& base, const std::string& pattern, GameSearchBudget& budget)
{
    std::vector<std::string> folders{base};
    std::size_t start = 0;
    while (start < pattern.size() && !folders.empty()) {
        std::size_t end = pattern.find('/', start);
        if (end == std::string::npos) end = pattern.size();
        const std::string part = pattern.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> next;
        std::vector<sys::Entry> entries;
        for (const std::string& folder : folders) {
            if (part != "*") {
                if (IsFolder(sys::Join(folder, part))) next.push_back(sys::Join(folder, part));
                continue;
            }
            if (!budget.List(folder, entries)) continue;
            for (const sys::Entry& entry : entries)
                if (entry.folder) next.push_back(sys::Join(folder, entry.name));
        }
        folders.swap(next);
    }
    return folders;
}

// A prefix's drive_c, whatever its letter case; empty when it has none.
std::string DriveC(const std::string& prefix, GameSearchBudget& budget)
{
    std::vector<sys::Entry> entries;
    if (!budget.List(prefix, entries)) return {};
    for (const sys::Entry& entry : entries)
        if (entry.folder && SameIgnoringCase(entry.name, "drive_c")) return sys::Join(prefix, entry.name);
    return {};
}

// The prefixes that Heroic's settings name, and the folders in each that
// has no drive_c of its own (the defaults name the folder of the prefixes).
void HeroicNamed(const std::string& home, GameSearchBudget& budget, std::vector<Prefix>& prefixes)
{
    for (const char* settings : HeroicSettings) {
        const std::string folder = sys::Join(home, settings);
        std::vector<std::string> files{sys::Join(folder, "config.json")};
        std::vector<sys::Entry> entries;
        if (budget.List(sys::Join(folder, "GamesConfig"), entries))
            for (const sys::Entry& entry : entries)
                if (entry.regular && EndsIgnoringCase(entry.name, ".json"))
                    files.push_back(sys::Join(sys::Join(folder, "GamesConfig"), entry.name));
        std::string text;
        for (const std::string& file : files) {
            if (!ReadSettings(file, text, budget)) continue;
            for (std::string& prefix : HeroicWinePrefixes(text)) {
                if (prefix.empty() || prefix[0] != '/') continue;
                prefixes.push_back({prefix, "Heroic"});
                if (!IsFolder(sys::Join(prefix, "drive_c")))
                    for (std::string& inner : Expand(prefix, "*", budget)) prefixes.push_back({std::move(inner), "Heroic"});
            }
        }
    }
}

// The Proton prefixes of every Steam library that a Steam installation lists.
void SteamPrefixes(const std::string& home, GameSearchBudget& budget, std::vector<Prefix>& prefixes)
{
    std::vector<std::string> libraries;
    for (const char* steam : SteamFolders) {
        const std::string folder = sys::Join(home, steam);
        libraries.push_back(folder);
        std::string text;
        for (const char* list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"})
            if (ReadSettings(sys::Join(folder, list), text, budget))
                for (std::string& library : SteamLibraryPaths(text))
                    if (!library.empty() && library[0] == '/') libraries.push_back(std::move(library));
    }
    std::set<std::string> seen;
    for (const std::string& library : libraries) {
        if (!IsFolder(library) || !seen.insert(sys::Identity(library)).second) continue;
        for (std::string& prefix : Expand(library, "steamapps/compatdata/*/pfx", budget))
            prefixes.push_back({std::move(prefix), "Steam library " + Shown(library, home)});
    }
}

}  // namespace

GameSearchPlaces GameSearchPlacesOfThisSystem(GameSearchBudget& budget)
{
    std::vector<Prefix> prefixes;
    const std::string home = HomeFolder();
    if (const char* prefix = std::getenv(PrefixVariable); prefix && *prefix)
        prefixes.push_back({prefix, "Wine prefix " + Shown(prefix, home)});
    if (!home.empty()) {
        for (const auto& entry : PrefixPatterns)
            for (std::string& prefix : Expand(home, entry.pattern, budget)) {
                std::string place = entry.launcher ? entry.launcher : "Wine prefix " + Shown(prefix, home);
                prefixes.push_back({std::move(prefix), std::move(place)});
            }
        HeroicNamed(home, budget, prefixes);
        SteamPrefixes(home, budget, prefixes);
    }

    GameSearchPlaces places;
    std::set<std::string> seenPrefixes, seenRoots;
    for (const Prefix& prefix : prefixes) {
        if (!seenPrefixes.insert(sys::Identity(prefix.folder)).second) continue;
        std::string driveC = DriveC(prefix.folder, budget);
        if (driveC.empty() || !seenRoots.insert(sys::Identity(driveC)).second) continue;
        places.driveRoots.push_back(std::move(driveC));
        places.rootPlaces.push_back(prefix.place);
    }
    return places;
}

std::vector<std::string> GameSearchPlaceNames()
{
    std::vector<std::string> names{std::string("$") + PrefixVariable};
    for (const auto& entry : PrefixPatterns) {
        if (!entry.words) continue;
        std::string name = entry.words;
        if (const std::size_t home = name.find('~'); home != std::string::npos)
            name.replace(home, 1, std::string("~/") + entry.pattern);
        names.push_back(std::move(name));
    }
    names.push_back(SteamWords);
    return names;
}
