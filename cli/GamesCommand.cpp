#include "GamesCommand.h"

#include <iostream>

#include "GameSearch.h"

int RunGames()
{
    const GameSearchResult result = FindGames();
    for (const std::string& game : result.games) std::cout << game << '\n';
    std::cout.flush();
    if (result.timedOut)
        std::cerr << "quendrix-cli: the search stopped at its time limit (" << GameSearchTime.count()
                  << " ms); games in the folders not yet searched are missing\n";
    if (!std::cout) {
        std::cerr << "quendrix-cli: the results could not be written to standard output\n";
        return 1;
    }
    if (result.games.empty()) {
#ifdef _WIN32
        std::cerr << "quendrix-cli: no Porsche.exe found under the Program Files folders of the fixed drives\n";
#else
        std::cerr << "quendrix-cli: no Porsche.exe found under the Program Files folders of the Wine prefixes\n";
#endif
        return 1;
    }
    return 0;
}
