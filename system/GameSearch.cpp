#include "GameSearch.h"

#include <algorithm>
#include <set>

#include "LetterCase.h"

namespace {

namespace sys = GameSearchSystem;
using Clock = std::chrono::steady_clock;

std::string WithoutEndSeparator(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

bool HoldsGame(const std::vector<sys::Entry>& entries)
{
    // A pipe or a device under the name is no game, nor is a link that leads nowhere.
    for (const sys::Entry& entry : entries)
        if (entry.regular && SameIgnoringCase(entry.name, "Porsche.exe")) return true;
    return false;
}

void Found(const std::string& folder, const std::string& place, GameSearchResult& result,
           std::set<std::string>& seen)
{
    std::string game = WithoutEndSeparator(folder);
    if (!seen.insert(sys::Identity(game)).second) return;
    result.games.push_back(std::move(game));
    result.places.push_back(place);
}

// The folders of a root where players put games, walked deep.
bool HoldsGames(const std::string& name)
{
    return StartsIgnoringCase(name, "Program Files") || SameIgnoringCase(name, "Games") ||
           SameIgnoringCase(name, "GOG Games");
}

struct Start {
    std::string folder;
    int depth;
};

// Breadth first over all the root's folders at once, so that when the budget
// runs out the shallow games of every folder are found.
void Walk(const std::string& root, const std::string& place, int depth, bool otherFolders, GameSearchBudget& budget,
          GameSearchResult& result, std::set<std::string>& seen)
{
    std::vector<sys::Entry> entries;
    if (!budget.List(root, entries)) return;
    // Program Files folders first, as the installers put the game there.
    std::vector<Start> level;
    for (const sys::Entry& entry : entries)
        if (entry.folder && StartsIgnoringCase(entry.name, "Program Files"))
            level.push_back({sys::Join(root, entry.name), depth});
    for (const sys::Entry& entry : entries) {
        if (!entry.folder || StartsIgnoringCase(entry.name, "Program Files")) continue;
        // The system's own folder holds no game and many folders; links at
        // the root lead elsewhere (a Wine prefix's users folder to the home).
        if (entry.link || SameIgnoringCase(entry.name, "Windows")) continue;
        if (HoldsGames(entry.name))
            level.push_back({sys::Join(root, entry.name), depth});
        else if (otherFolders)
            level.push_back({sys::Join(root, entry.name), GameSearchOtherDepth});
    }
    for (int down = 0; !level.empty(); ++down) {
        std::vector<Start> next;
        for (const Start& start : level) {
            if (!budget.List(start.folder, entries)) {
                if (budget.Spent()) return;
                continue;
            }
            if (HoldsGame(entries)) Found(start.folder, place, result, seen);
            if (down == start.depth) continue;
            for (const sys::Entry& entry : entries)
                if (entry.folder && !entry.link) next.push_back({sys::Join(start.folder, entry.name), start.depth});
        }
        level.swap(next);
    }
}

}  // namespace

GameSearchBudget::GameSearchBudget(std::size_t folders, std::chrono::milliseconds time,
                                   const std::atomic<bool>* cancel)
    : left_(folders), deadline_(Clock::now() + time), cancel_(cancel)
{
}

bool GameSearchBudget::Take()
{
    if (Spent()) return false;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        cancelled_ = true;
        return false;
    }
    if (left_ == 0) {
        budgetSpent_ = true;
        return false;
    }
    if (Clock::now() >= deadline_) {
        timedOut_ = true;
        return false;
    }
    --left_;
    ++looked_;
    return true;
}

bool GameSearchBudget::List(const std::string& folder, std::vector<sys::Entry>& entries)
{
    entries.clear();
    if (!Take() || !sys::ListFolder(folder, entries)) return false;
    // In name order, so that every run finds the games in one order.
    std::sort(entries.begin(), entries.end(),
              [](const sys::Entry& a, const sys::Entry& b) { return a.name < b.name; });
    return true;
}

void GameSearchBudget::Tell(GameSearchResult& result) const
{
    result.timedOut = timedOut_;
    result.budgetSpent = budgetSpent_;
    result.foldersLooked = looked_;
}

GameSearchResult FindGamesIn(const GameSearchPlaces& places, int depth, GameSearchBudget& budget)
{
    GameSearchResult result;
    std::set<std::string> seen;
    std::vector<sys::Entry> entries;
    for (const std::string& folder : places.installFolders)
        if (budget.List(folder, entries) && HoldsGame(entries)) Found(folder, {}, result, seen);
    for (std::size_t i = 0; i < places.driveRoots.size(); ++i) {
        if (budget.Spent()) break;
        const std::string place = i < places.rootPlaces.size() ? places.rootPlaces[i] : std::string();
        Walk(places.driveRoots[i], place, depth, places.otherFolders, budget, result, seen);
    }
    budget.Tell(result);
    return result;
}

GameSearchResult FindGames(const std::atomic<bool>* cancel)
{
    GameSearchBudget budget(GameSearchFolders, GameSearchTime, cancel);
    const GameSearchPlaces places = GameSearchPlacesOfThisSystem(budget);
    return FindGamesIn(places, GameSearchDepth, budget);
}
