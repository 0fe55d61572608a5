#pragma once
// Finding the game on this computer: the folders holding Porsche.exe where
// players keep it. In each drive root (on Linux the drive_c folders of the
// Wine prefixes, on Windows the fixed drives) that is below the Program Files
// folders and the Games and GOG Games folders, and in any other folder of the
// root or one level below it; on Windows also the install folders that the
// installed programs name. The search is bounded by a number of folders looked
// at and by a time, and it reads no car file.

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
// The most folders one search looks at: half a second on a home's disk with
// its folders in the cache, well under a second on a busy machine.
constexpr std::size_t GameSearchFolders = 50000;
// The longest the whole search takes, for disks far slower than that (a
// home on the network, a cold spinning disk).
constexpr std::chrono::milliseconds GameSearchTime{2000};

struct GameSearchResult {
    std::vector<std::string> games;  // the game folders, without a separator at the end
    // For each game, where it lies as a player knows the place: "Wine prefix
    // ~/.wine", "Heroic", "Steam library /mnt/games"; empty where the
    // system names no such place.
    std::vector<std::string> places;
    bool timedOut = false;           // the time ran out before the search was done
    bool budgetSpent = false;        // it looked at as many folders as it may before it was done
    std::size_t foldersLooked = 0;
};

namespace GameSearchSystem {

// One entry of a folder. folder: it is a folder, or a link to one; link: it
// is a link (a symbolic link, or on Windows a junction); regular: it is a
// regular file, or a link to one.
struct Entry {
    std::string name;
    bool folder = false;
    bool link = false;
    bool regular = false;
};

// The entries of a folder but "." and ".."; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries);
// A folder and a name in it joined with this system's separator.
std::string Join(const std::string& folder, const std::string& name);
// A text that is the same for two paths of one folder.
std::string Identity(const std::string& folder);

}  // namespace GameSearchSystem

// What one search may still spend: folders to look at, time, and a flag that
// another thread may raise to end it early.
class GameSearchBudget {
public:
    GameSearchBudget(std::size_t folders, std::chrono::milliseconds time, const std::atomic<bool>* cancel = nullptr);

    // Counts one look (a folder listed, a file or registry key read); false,
    // counting nothing, once the folders, the time or the caller's patience
    // are spent.
    bool Take();
    // Take, then the folder's entries in name order; false when the budget is
    // spent or the folder cannot be read.
    bool List(const std::string& folder, std::vector<GameSearchSystem::Entry>& entries);
    bool Spent() const { return timedOut_ || budgetSpent_ || cancelled_; }
    // The result's record of why the search stopped and how much it looked at.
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

// Where one system keeps its games (per system: posix/GameSearch.cpp,
// win32/GameSearch.cpp).
struct GameSearchPlaces {
    // Folders that are a game when they hold Porsche.exe themselves.
    std::vector<std::string> installFolders;
    // Folders walked as drive roots: on Linux the drive_c folders of the
    // prefixes of Wine ($WINEPREFIX, ~/.wine), of the usual launchers, of
    // Heroic (its folders and those its settings name) and of Steam's Proton
    // in every Steam library; on Windows the root folder of every fixed drive.
    std::vector<std::string> driveRoots;
    // Where each drive root lies as a player knows it, as the result's
    // places; shorter than driveRoots, or an empty name, for none.
    std::vector<std::string> rootPlaces;
    // Whether the roots' other folders are searched too: in a prefix's
    // drive_c, yes; on a Windows drive, whose root holds the system's and the
    // users' folders (and under Wine one drive is the whole Linux file
    // system), no.
    bool otherFolders = true;
};
// Each place only once; the looks spent on finding them come from the budget.
GameSearchPlaces GameSearchPlacesOfThisSystem(GameSearchBudget& budget);
// The places that GameSearchPlacesOfThisSystem looks in, one phrase each as
// the games help names them ("~/.wine"), so that the help follows the search.
std::vector<std::string> GameSearchPlaceNames();

// The games in the install folders, then under each drive root: in a root,
// its Program Files folders (any letter case, "Program Files (x86)" too),
// Games and GOG Games down to depth, and, where the places say so, every other
// folder but Windows down to GameSearchOtherDepth. Folders it may not read are passed by; linked
// folders below a root are not followed.
GameSearchResult FindGamesIn(const GameSearchPlaces& places, int depth, GameSearchBudget& budget);

// The games of this system within the bounds above; cancel, when given and
// raised, ends the search early.
GameSearchResult FindGames(const std::atomic<bool>* cancel = nullptr);
