#include "CarFilePaths.h"
#include "Commands.h"
#include "CommandSupport.h"

namespace {
void Restore(const Call& call, GameRun& run, std::ostream& out, std::ostream& err);
}  // namespace

const CommandRecord& RestoreRecord()
{
    static const CommandRecord record = {
        Command::Restore, "restore", Operands::ChosenCars, false, nullptr, Restore, nullptr,
        {HelpLines("Puts each car's backup back over its car file and then deletes the\n"
                   "backup, as \"RESTORE ORIG. SETTINGS\" does in the window. The car file\n"
                   "then equals the backup in content, length and last-write time. A\n"
                   "backup that cannot be copied back in full is kept. With --all, every\n"
                   "car in the list that has a backup is restored (where none has one,\n"
                   "standard error says so); a car without one named by itself fails,\n"
                   "carrera.ais with \"No backup to restore: carrera.OLD does not exist.\"\n"
                   "(the window says \"File not found.\").\n"
                   "A car whose file is gone comes back from its backup, named by its\n"
                   "file name or with --all; its line has \"-\" for ROW.\n\n"),
         {Piece::Selection}, HelpLines("\nEach car done is printed as the list prints it.\n"), {Piece::RowFormat},
         HelpLines("\n"), {Piece::Failures}, {Piece::ExitStatus}}};
    return record;
}

namespace {

// The window says "File not found." of a car without a backup, its own
// words for it; a terminal says which file is missing and what that means.
void NameMissingBackups(const GameRun& run, const std::vector<Chosen>& cars, std::vector<CarFailure>& failures)
{
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i].row || failures[i].code != IoCode::FileNotFound) continue;
        if (run.session.BackupState(cars[i].file).kind != BackupLook::Kind::None) continue;
        failures[i].text = "No backup to restore: " + BackupFileName(cars[i].file) + " does not exist";
    }
}

void Restore(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // All cars at once, so that they reach the disk with one sync before any backup goes.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    // A backup made of a car that carried a mode's bytes brings those back:
    // told, as the car is then not the original.
    std::vector<CarState> kept(cars.size());
    for (std::size_t i = 0; i < cars.size(); ++i) kept[i].modes = run.session.ModesInBackup(cars[i].file);
    std::vector<CarLook> looks;
    std::vector<CarFailure> failures = run.session.Restore(FilesOf(cars), &looks);
    NameMissingBackups(run, cars, failures);
    ReportDone(cars, failures, looks, run, out, err);
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (!failures[i].Failed() && !kept[i].modes.empty())
            ReportFailure(err, cars[i].file,
                          "Restored, but its backup held the bytes of " + CarModesText(kept[i]) +
                              " already, so the car still carries them");
    // A car the scan stopped at, restored whole, stopped nothing after all.
    const std::string& stopped = run.session.FailedCarFile();
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (!failures[i].Failed() && SameIgnoringCase(cars[i].file, stopped)) run.scanStop = {};
    ReportScanStop(run, err);
    // Nothing printed and nothing failed would leave the player guessing.
    if (call.all && cars.empty() && !run.failed)
        err << "quendrix-cli: no car has a backup: there is nothing to restore\n";
}

}  // namespace
