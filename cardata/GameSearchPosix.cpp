// The game search on Linux: the drive_c folders of the Wine prefixes.

#include "GameSearch.h"
#include "LetterCase.h"

#include <cctype>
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

// Cleared first, so a folder that cannot be read leaves no entries behind.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    // O_DIRECTORY: a FIFO or a device under a folder's name is refused at once.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only a failed fdopendir
    // leaves it to close here.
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
        // Some file systems give no type in the listing; lstat-style fstatat fills it in, and
        // anything but a link, folder or regular file becomes DT_FIFO so that it is neither. When
        // fstatat fails, the type stays unknown and every flag stays false.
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
            // Following the link: one that leads nowhere is marked a link but neither a folder nor
            // a regular file.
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
    // No second separator after a folder that already ends in one, such as the root "/".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string Identity(const std::string& folder)
{
    // realpath resolves links and "..", so two paths of one folder give one text; a path it cannot
    // resolve stands for itself.
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved)) return resolved;
    return folder;
}

}  // namespace GameSearchSystem

namespace {

namespace sys = GameSearchSystem;

std::string HomeFolder()
{
    // $HOME first, then the user's entry in the password database; empty when neither gives a
    // folder, and then no pattern is tried.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return {};
}

// Where Wine and the common launchers keep their prefixes, under the home
// folder; "*" stands for every folder there.
const char* const PrefixPatterns[] = {
    ".wine",
    ".local/share/wineprefixes/*",                                // winetricks
    "Games/*",                                                    // Lutris
    ".var/app/*/data/wineprefixes/*",                             // Flatpak launchers
    ".local/share/bottles/bottles/*",                             // Bottles
    ".var/app/com.usebottles.bottles/data/bottles/bottles/*",     // Bottles, Flatpak
    ".PlayOnLinux/wineprefix/*",                                  // PlayOnLinux
    ".cxoffice/*",                                                // CrossOver
    ".steam/steam/steamapps/compatdata/*/pfx",                    // Steam's Proton
    ".local/share/Steam/steamapps/compatdata/*/pfx",
    ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/*/pfx",
};

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders a pattern names below base, in name order.
std::vector<std::string> Expand(const std::string& base, const std::string& pattern)
{
    std::vector<std::string> folders{base};
    std::size_t start = 0;
    while (start < pattern.size() && !folders.empty()) {
        std::size_t end = pattern.find('/', start);
        if (end == std::string::npos) end = pattern.size();
        const std::string part = pattern.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> next;
        for (const std::string& folder : folders) {
            if (part != "*") {
                if (IsFolder(sys::Join(folder, part))) next.push_back(sys::Join(folder, part));
                continue;
            }
            std::vector<sys::Entry> entries;
            if (!sys::ListFolder(folder, entries)) continue;
            // The set sorts the names, since the listing comes in no set order.
            std::set<std::string> names;
            for (const sys::Entry& entry : entries)
                if (entry.folder) names.insert(entry.name);
            for (const std::string& name : names) next.push_back(sys::Join(folder, name));
        }
        folders.swap(next);
    }
    return folders;
}

// A prefix's drive_c, whatever its letter case; empty when it has none.
std::string DriveC(const std::string& prefix)
{
    std::vector<sys::Entry> entries;
    if (!sys::ListFolder(prefix, entries)) return {};
    std::string found;
    for (const sys::Entry& entry : entries) {
        if (!entry.folder || !SameIgnoringCase(entry.name, "drive_c")) continue;
        // With several spellings the byte-smallest wins ("DRIVE_C" before "drive_c"), so each run
        // picks the same one.
        if (found.empty() || entry.name < found) found = entry.name;
    }
    return found.empty() ? std::string() : sys::Join(prefix, found);
}

}  // namespace

std::vector<std::string> GameSearchRoots()
{
    std::vector<std::string> prefixes;
    // $WINEPREFIX comes first, so its drive_c leads the roots.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) prefixes.emplace_back(prefix);
    const std::string home = HomeFolder();
    if (!home.empty()) {
        for (const char* pattern : PrefixPatterns)
            for (std::string& prefix : Expand(home, pattern)) prefixes.push_back(std::move(prefix));
    }

    std::vector<std::string> roots;
    std::set<std::string> seen;
    for (const std::string& prefix : prefixes) {
        std::string driveC = DriveC(prefix);
        // A prefix with no drive_c adds nothing; deduplicating on the drive_c's identity means
        // $WINEPREFIX pointing at ~/.wine gives one root, in the place of its first mention.
        if (!driveC.empty() && seen.insert(sys::Identity(driveC)).second) roots.push_back(driveC);
    }
    return roots;
}
