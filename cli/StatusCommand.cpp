/*
 * Prints one tab-separated line per chosen car: its row, file, list name and state text. The
 * command record ties the name "status" to this handler and carries its help text. Cars in one of
 * four failing states are also reported on standard error and mark the run as failed. Printing
 * goes on for the remaining cars.
 */
#include "Commands.h"
#include "CommandSupport.h"
#include "PrintableText.h"

namespace {
// Declared ahead so the record below can name it as its handler.
void Status(const Call& call, GameRun& run, std::ostream& out, std::ostream& err);
}  // namespace

const CommandRecord& StatusRecord()
{
    // Built once, on the first call, and kept for the program's life. The help joins literal lines
    // with shared pieces (the state modes, the selection rules) in the order listed.
    static const CommandRecord record = {
        Command::Status, "status", Operands::GameAndCars, false,
        "--all is not for status, which shows every car when no CAR is named", Status, nullptr,
        {HelpLines("Tells for each car how its car file differs from its backup:\n"
                   "  original     it has no backup, and no mode's bytes stand in it\n"
                   "  unchanged    it has a backup, equal to the car file\n"),
         {Piece::StateModes},
         HelpLines("  other        bytes that no mode explains differ from the backup\n"
                   "               (alone, or as +other after the modes)\n"
                   "  backup unreadable (TEXT), car unreadable (TEXT)\n"
                   "               the file could not be read, for the reason given\n"
                   "  backup too short\n"
                   "               the file at the backup name is shorter than a car's\n"
                   "               name field, so it cannot be the car's backup\n"
                   "  backup is not a plain file\n"
                   "               a folder, a link, a pipe or a device stands at the\n"
                   "               backup name\n"
                   "  two backups differ in letter case only\n"
                   "               either could be the car's backup, so neither is taken\n"
                   "  is a backup (NAME)\n"
                   "               the car file is the backup NAME, its own or another\n"
                   "               car's, through a link or as a second name of it\n"
                   "Where per-user copies stand in for the files, a note follows the\n"
                   "state as in 'list'.\n\n"
                   "Without CAR, every car in the list is shown. Nothing is written.\n\n"),
         {Piece::Selection},
         HelpLines("\nEach car is printed as one line of four fields separated by tabs:\n"
                   "ROW, FILE and NAME as 'list' prints them, then STATE as above.\n"
                   "A car whose file or backup cannot be read, whose backup name holds no\n"
                   "backup, or that is a backup, is also named on standard error; the\n"
                   "other cars are still shown, and the exit status is 1.\n"
                   "Exit status otherwise as for the other commands: 0 when every car was\n"
                   "shown, 2 for a wrong call, a GAME that does not exist or a GAME without\n"
                   "a car folder.\n")}};
    // A reference to the static is returned, so every caller shares the one record.
    return record;
}

namespace {

void Status(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // ChosenCars is also passed err, so the selection can speak there before any car is printed.
    for (const Chosen& car : ChosenCars(call, run, err)) {
        const CarState state = run.session.StateOf(car.file);
        // Rows are counted from 1, so row 3 reads Rows()[2]. Each text goes through PrintableText
        // before it is written.
        out << *car.row << '\t' << PrintableText(car.file) << '\t'
            << PrintableText(run.session.Rows()[static_cast<std::size_t>(*car.row - 1)]) << '\t'
            << PrintableText(CarStateText(state)) << '\n';
        // Only these four kinds count as failures. Any other state, unchanged or modified, is just
        // printed.
        if (state.kind == CarState::Kind::BackupUnreadable || state.kind == CarState::Kind::CarUnreadable ||
            state.kind == CarState::Kind::NoBackupThere || state.kind == CarState::Kind::IsBackup) {
            ReportFailure(err, car.file, CarStateWords(state));
            // The loop does not stop, so the later cars are still shown. The help ties this flag
            // to exit status 1.
            run.failed = true;
        }
    }
}

}  // namespace
