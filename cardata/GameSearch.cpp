/*
 * Looks under each drive root's Program Files folders for folders holding a regular file named
 * Porsche.exe, in any letter case, level by level down to the given depth, until one deadline
 * shared by the whole search. The roots are taken in the order given, and each root's Program
 * Files folders and each folder's entries in name order. One set of identities spans all roots, so
 * a game folder reached twice is listed once, under the path it was first found by.
 */
#include "GameSearch.h"

#include <algorithm>
#include <set>

#include "LetterCase.h"

namespace {

namespace sys = GameSearchSystem;
using Clock = std::chrono::steady_clock;

std::string WithoutEndSeparator(std::string path)
{
    // Keeps a lone character and the separator after a drive colon, so "C:\Games\\" becomes
    // "C:\Games" while "C:\" and "/" stay as they are.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

// The entries in name order, so that every run finds the games in one order.
bool List(const std::string& folder, std::vector<sys::Entry>& entries)
{
    if (!sys::ListFolder(folder, entries)) return false;
    // Byte order, so letter case counts: "Zeta" sorts before "alpha".
    std::sort(entries.begin(), entries.end(),
              [](const sys::Entry& a, const sys::Entry& b) { return a.name < b.name; });
    return true;
}

// Breadth first, so that when the time runs out the shallow games are found.
void Walk(const std::string& programFiles, int depth, Clock::time_point deadline, GameSearchResult& result,
          std::set<std::string>& seen)
{
    std::vector<std::string> level{programFiles};
    std::vector<sys::Entry> entries;
    // Level 0 is the Program Files folder itself; with depth 2 a game two folders below it is
    // still found.
    for (int down = 0; down <= depth && !level.empty(); ++down) {
        std::vector<std::string> next;
        for (const std::string& folder : level) {
            // The deadline is checked before each folder is listed, so a folder whose listing has
            // begun is always read to its end.
            if (Clock::now() >= deadline) {
                result.timedOut = true;
                return;
            }
            if (!List(folder, entries)) continue;
            for (const sys::Entry& entry : entries) {
                // A pipe or a device under the name is no game, nor is a link
                // that leads nowhere.
                if (entry.regular && SameIgnoringCase(entry.name, "Porsche.exe")) {
                    std::string game = WithoutEndSeparator(folder);
                    // The first path to reach a folder is the one kept.
                    if (seen.insert(sys::Identity(game)).second) result.games.push_back(game);
                }
            }
            // The deepest level is searched for the game but not listed for subfolders.
            if (down == depth) continue;
            for (const sys::Entry& entry : entries)
                if (entry.folder && !entry.link) next.push_back(sys::Join(folder, entry.name));
        }
        level.swap(next);
    }
}

GameSearchResult FindUntil(const std::vector<std::string>& driveRoots, int depth, Clock::time_point deadline)
{
    GameSearchResult result;
    std::set<std::string> seen;
    std::vector<sys::Entry> entries;
    for (const std::string& root : driveRoots) {
        if (Clock::now() >= deadline) {
            result.timedOut = true;
            break;
        }
        if (!List(root, entries)) continue;
        std::vector<std::string> programFiles;
        for (const sys::Entry& entry : entries)
            if (entry.folder && StartsIgnoringCase(entry.name, "Program Files")) programFiles.push_back(entry.name);
        for (const std::string& name : programFiles) {
            Walk(sys::Join(root, name), depth, deadline, result, seen);
            if (result.timedOut) return result;
        }
    }
    return result;
}

}  // namespace

GameSearchResult FindGamesUnder(const std::vector<std::string>& driveRoots, int depth,
                                std::chrono::milliseconds time)
{
    return FindUntil(driveRoots, depth, Clock::now() + time);
}

GameSearchResult FindGames(int depth, std::chrono::milliseconds time)
{
    // The deadline is fixed before the roots are looked up, so looking them up counts against the
    // same time.
    const Clock::time_point deadline = Clock::now() + time;
    const std::vector<std::string> roots = GameSearchRoots();
    return FindUntil(roots, depth, deadline);
}
