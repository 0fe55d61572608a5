/*
 * Defines the list command, which prints every car row of the opened game, in order, through
 * PrintCar.
 */
#include "Commands.h"
#include "CommandSupport.h"

namespace {
void List(const Call& call, GameRun& run, std::ostream& out, std::ostream& err);
}  // namespace

const CommandRecord& ListRecord()
{
    static const CommandRecord record = {
        Command::List, "list", Operands::Game, false, "--all is not for list, which shows every car", List, nullptr,
        {HelpLines("Lists the opponent cars of the game.\n\n"), {Piece::RowFormat},
         HelpLines("\nA car file that cannot be read (shorter than 30 bytes, read-only, or a\n"
                   "folder) ends the list there, as in the window: the cars before it are\n"
                   "printed, the error goes to standard error, and the exit status is 1.\n"),
         {Piece::ExitStatus}}};
    return record;
}

namespace {

void List(const Call&, GameRun& run, std::ostream& out, std::ostream&)
{
    // Rows run from 1 to CarCount inclusive and index CarFiles directly; with no look passed,
    // PrintCar looks at each car now.
    for (int row = 1; row <= run.session.CarCount; ++row) PrintCar(out, run, {row, run.session.CarFiles[row]});
}

}  // namespace
