#include "Commands.h"
#include "Console.h"
#include "GameSearch.h"
#include "PrintableText.h"

int GamesCommand(const Call&, std::ostream& out, std::ostream& err)
{
    const GameSearchResult result = FindGames();
    for (const std::string& game : result.games) out << PrintableText(game) << '\n';
    out.flush();
    if (result.budgetSpent)
        err << "quendrix-cli: the search stopped after looking at " << result.foldersLooked
            << " folders; games in the folders not yet searched are missing\n";
    if (result.timedOut)
        err << "quendrix-cli: the search stopped at its time limit (" << GameSearchTime.count()
            << " ms); games in the folders not yet searched are missing\n";
    if (!out) {
        err << "quendrix-cli: the results could not be written to standard output\n";
        return ExitCarFailed;
    }
    if (result.games.empty()) {
        err << "quendrix-cli: no Porsche.exe found in " << ThisSystem.noGamesWhere
            << "; name the game folder (or its Porsche.exe) yourself, for example:\n"
            << ThisSystem.gameByHandExample;
        return ExitCarFailed;
    }
    return ExitDone;
}
