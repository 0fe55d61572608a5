#pragma once
// The console of this system as the command line meets it: its output of
// UTF-8, and the few words of the command line's help and of its game search
// that name this system's places and shell. posix/Console.cpp and
// win32/Console.cpp give them.

#include <cstddef>
#include <string>

struct SystemTexts {
    // Where games searches, as the end of "the Program Files, Games and GOG
    // Games folders of": placesSentence with the search's own places
    // (GameSearchPlaceNames) for its %s, lastPlaceJoin before the last of
    // them, wrapped at placesWidth columns as the manual pages have it; then
    // placesAfter as it stands.
    const char* placesSentence;
    const char* lastPlaceJoin;
    std::size_t placesWidth;
    const char* placesAfter;
    // A call that hands the first game found to list, for the games help.
    const char* gamesExample;
    // Where nothing was found, for the error of a search without games.
    const char* noGamesWhere;
    // A call that names the game by hand, for that error.
    const char* gameByHandExample;
};
extern const SystemTexts ThisSystem;

// For as long as it lives, the console shows UTF-8 output as such.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    // The code page before, on Windows; POSIX consoles keep theirs.
    [[maybe_unused]] unsigned previous_ = 0;
};
