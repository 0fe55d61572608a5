/*
 * Runs the games command: it searches for game folders and prints each on its own line. On err it
 * reports a search cut short or an empty result, and these decide the exit status.
 */
#include "Commands.h"
#include "Console.h"
#include "GameSearch.h"
#include "PrintableText.h"

namespace {
int Games(const Call& call, std::ostream& out, std::ostream& err);
}  // namespace

const CommandRecord& GamesRecord()
{
    // With Operands::None, onGame stays null and run points at Games, so RunCommandLine calls it
    // directly without opening any GAME.
    static const CommandRecord record = {
        Command::Games, "games", Operands::None, false, "games takes no --all", nullptr, Games,
        {HelpLines("Prints the game folders found on this computer, one a line: the folders\n"
                   "holding Porsche.exe (any letter case) up to four folders below the\n"
                   "Program Files, Games and GOG Games folders of\n"),
         {Piece::GamePlaces},
         HelpLines("No car file is read. Folders that may not be read are passed by, and\n"
                   "the search stops after a set number of folders (about half a second)\n"
                   "or two seconds at most on a slow disk, saying so on standard error.\n"
                   "When it finds nothing, name the game folder yourself. Each line is a\n"
                   "GAME for the other commands:\n"),
         {Piece::GamesExample}, HelpLines("Exit status: 0 when a game was found, 1 when none was, 2 for a wrong call.\n")}};
    return record;
}

namespace {

// A search cut short by its bounds, or one that found nothing, is told on err.
int Games(const Call&, std::ostream& out, std::ostream& err)
{
    const GameSearchResult result = FindGames();
    for (const std::string& game : result.games) out << PrintableText(game) << '\n';
    // Flushed before the checks below, so that a failed write to standard output shows in the
    // stream's state at the check of out.
    out.flush();
    // The two bounds are checked independently, so a search that hit both its folder count and its
    // time limit gets two lines.
    if (result.budgetSpent)
        err << "quendrix-cli: the search stopped after looking at " << result.foldersLooked
            << " folders; games in the folders not yet searched are missing\n";
    if (result.timedOut)
        err << "quendrix-cli: the search stopped at its time limit (" << GameSearchTime.count()
            << " ms); games in the folders not yet searched are missing\n";
    // A write failure takes precedence over an empty result: the status is 1 either way, but only
    // the write failure is told.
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

}  // namespace
