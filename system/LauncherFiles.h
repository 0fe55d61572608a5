#pragma once
// What the game search reads from the launchers' own files: the Steam
// libraries that Steam's libraryfolders.vdf lists, and the Wine prefixes that
// Heroic's settings name. Text in, paths out; a text that is cut short or
// malformed gives the paths read before the fault.

#include <string>
#include <vector>

// The folder of every library in a libraryfolders.vdf: the "path" values of
// today's files, and the numbered values of the older ones ("1" "/mnt/games").
std::vector<std::string> SteamLibraryPaths(const std::string& vdf);

// The "winePrefix" values anywhere in one of Heroic's JSON settings files.
std::vector<std::string> HeroicWinePrefixes(const std::string& json);
