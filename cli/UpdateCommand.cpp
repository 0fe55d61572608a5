#include "Commands.h"
#include "CommandSupport.h"

namespace {
void Update(const Call& call, GameRun& run, std::ostream& out, std::ostream& err);
}  // namespace

const CommandRecord& UpdateRecord()
{
    static const CommandRecord record = {
        Command::Update, "update", Operands::ChosenCars, true, nullptr, Update, nullptr,
        {HelpLines("Changes each car as \"UPDATE THIS CAR\" does in the window (the mode's\n"
                   "letter case does not count):\n"),
         {Piece::ModeOptions},
         HelpLines("  --all            every car in the list\n\n"
                   "Before its first change, a car file is copied to its backup: the same\n"
                   "name with OLD in place of its last three characters. A file already\n"
                   "at that name is the backup and is never replaced, and without a\n"
                   "complete backup the car is not changed; what cannot be a backup (a\n"
                   "folder, a link, a pipe, a file shorter than 30 bytes) is named and\n"
                   "the car is left alone. Updates add up: each writes into the car\n"
                   "file as it is now; 'restore' brings the original back.\n\n"),
         {Piece::Selection}, HelpLines("\nEach car done is printed as the list prints it.\n"), {Piece::RowFormat},
         HelpLines("\n"), {Piece::Failures}, {Piece::ExitStatus}}};
    return record;
}

namespace {

void Update(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // All cars at once, so that their backups reach the disk with one sync.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    // A car that carries a mode's bytes without a backup gets a backup of
    // those bytes: told, as no restore can bring its original back. Only the
    // cars without a backup are read for it.
    std::vector<CarState> before(cars.size());
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (run.session.BackupState(cars[i].file).kind == BackupLook::Kind::None)
            before[i] = run.session.StateOf(cars[i].file);
    // Each car's line tells of it as its steps left it.
    std::vector<CarLook> looks;
    const std::vector<CarFailure> failures = run.session.Update(FilesOf(cars), call.mode, &looks);
    ReportDone(cars, failures, looks, run, out, err);
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (!failures[i].Failed() && before[i].kind == CarState::Kind::ModesWithoutBackup)
            ReportFailure(err, cars[i].file,
                          "It carried the bytes of " + CarModesText(before[i]) +
                              " already and had no backup, so its new backup holds them too: a restore brings back " +
                              CarModesText(before[i]) + ", not the original");
}

}  // namespace
