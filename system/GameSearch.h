#pragma once
// Finding the folders that hold Porsche.exe where players keep them, bounded
// by a number of folders and a time; no car file is read.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Folders below a Program Files, Games or GOG Games folder that the walk goes
// down at most: a game in Program Files/EA GAMES/Porsche lies two down.
constexpr int GameSearchDepth = 4;
// Below any other folder of a drive root: drive_c/Porsche and drive_c/NFS/Porsche.
constexpr int GameSearchOtherDepth = 1;
// Half a second on a home's disk with its folders cached.
constexpr std::size_t GameSearchFolders = 50000;
// For disks far slower (a home on the network, a cold spinning disk).
constexpr std::chrono::milliseconds GameSearchTime{2000};

struct GameSearchResult {
    std::vector<std::string> games;  // the game folders, without a separator at the end
    // For each game, where it lies as a player knows the place: "Wine prefix
    // ~/.wine", "Heroic", "Steam library /mnt/games"; empty where the
    // system names no such place.
    std::vector<std::string> places;
    bool timedOut = false;
    bool budgetSpent = false;  // GameSearchFolders looked at before the end
    std::size_t foldersLooked = 0;
};

namespace GameSearchSystem {

// folder and regular count a link to one; link is a symbolic link or, on
// Windows, a junction.
struct Entry {
    std::string name;
    bool folder = false;
    bool link = false;
    bool regular = false;
};

// Without "." and "..".
bool ListFolder(const std::string& folder, std::vector<Entry>& entries);
std::string Join(const std::string& folder, const std::string& name);
// The same for two paths of one folder.
std::string Identity(const std::string& folder);

}  // namespace GameSearchSystem

// What one search may still spend; another thread may end it by cancel.
class GameSearchBudget {
public:
    GameSearchBudget(std::size_t folders, std::chrono::milliseconds time, const std::atomic<bool>* cancel = nullptr);

    // One look: a folder listed, a file or registry key read.
    bool Take();
    // Take, then the entries in name order.
    bool List(const std::string& folder, std::vector<GameSearchSystem::Entry>& entries);
    bool Spent() const { return timedOut_ || budgetSpent_ || cancelled_; }
    void Tell(GameSearchResult& result) const;

private:
    std::size_t left_;
    std::size_t looked_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    const std::atomic<bool>* cancel_;
    bool timedOut_ = false;
    bool budgetSpent_ = false;
    bool cancelled_ = false;
};

struct GameSearchPlaces {
    // A game where they hold Porsche.exe themselves.
    std::vector<std::string> installFolders;
    // Folders walked as drive roots: on Linux the drive_c folders of the
    // prefixes of Wine ($WINEPREFIX, ~/.wine), of the usual launchers, of
    // Heroic (its folders and those its settings name) and of Steam's Proton
    // in every Steam library; on Windows the root folder of every fixed drive.
    std::vector<std::string> driveRoots;
    // The result's places; shorter than driveRoots, or empty, for none.
    std::vector<std::string> rootPlaces;
    // Whether the roots' other folders are searched too: in a prefix's
    // drive_c, yes; on a Windows drive, whose root holds the system's and the
    // users' folders (and under Wine one drive is the whole Linux file
    // system), no.
    bool otherFolders = true;
};
// Each place once; finding them spends from the budget.
GameSearchPlaces GameSearchPlacesOfThisSystem(GameSearchBudget& budget);
// The places that GameSearchPlacesOfThisSystem looks in, one phrase each as
// the games help names them ("~/.wine"), so that the help follows the search.
std::vector<std::string> GameSearchPlaceNames();

// The games in the install folders, then under each drive root: in a root,
// its Program Files folders (any letter case, "Program Files (x86)" too),
// Games and GOG Games down to depth, and, where the places say so, every other
// folder but Windows down to GameSearchOtherDepth. Unreadable folders are
// passed by; links below a root are not followed.
GameSearchResult FindGamesIn(const GameSearchPlaces& places, int depth, GameSearchBudget& budget);

// Within the bounds above.
GameSearchResult FindGames(const std::atomic<bool>* cancel = nullptr);
