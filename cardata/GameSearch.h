#pragma once
// Finding the game on this computer: the folders holding Porsche.exe under
// the Program Files folders of the usual places. On Linux those are the
// drive_c folders of the Wine prefixes, on Windows the fixed drives. The walk
// is bounded in depth and in time, and it reads no car file.

#include <chrono>
#include <string>
#include <vector>

// Folders below a Program Files folder that the walk goes down at most: a game
// in Program Files/EA GAMES/Porsche lies two down.
constexpr int GameSearchDepth = 4;
// The longest the whole search takes, so that with the program's start it
// stays within a second.
constexpr std::chrono::milliseconds GameSearchTime{900};

struct GameSearchResult {
    std::vector<std::string> games;  // the game folders, without a separator at the end
    bool timedOut = false;           // the time ran out before the walk was done
};

// The games under the Program Files folders (any letter case, "Program
// Files (x86)" too) of each drive root. Folders it may not read are passed by;
// linked folders below a Program Files folder are not followed.
GameSearchResult FindGamesUnder(const std::vector<std::string>& driveRoots, int depth,
                                std::chrono::milliseconds time);

// The drive roots of this system (per system: GameSearchPosix.cpp, GameSearchWin32.cpp).
// On Linux the drive_c folders of the Wine prefixes that the environment
// names ($WINEPREFIX, $HOME/.wine) and of the usual launchers' prefixes under
// $HOME; on Windows the root folder of every fixed drive. Each only once.
std::vector<std::string> GameSearchRoots();

// FindGamesUnder(GameSearchRoots(), ...), within one time bound for both.
GameSearchResult FindGames(int depth = GameSearchDepth, std::chrono::milliseconds time = GameSearchTime);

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
