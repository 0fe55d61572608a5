#include "CarFilePaths.h"
#include "Commands.h"
#include "CommandSupport.h"
#include "IoError.h"

namespace {

// The window says "File not found." of a car without a backup, its own
// words for it; a terminal says which file is missing and what that means.
void NameMissingBackups(const GameRun& run, const std::vector<Chosen>& cars, std::vector<std::string>& failures)
{
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (cars[i].row == 0 || failures[i] != IoErrorText(IoCode::FileNotFound)) continue;
        if (run.session.BackupState(cars[i].file).kind != BackupLook::Kind::None) continue;
        failures[i] = "No backup to restore: " + BackupFileName(cars[i].file) + " does not exist";
    }
}

}  // namespace

void RestoreCommand(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // All cars at once, so that they reach the disk with one sync before any backup goes.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    // A backup made of a car that carried a mode's bytes brings those back:
    // told, as the car is then not the original.
    std::vector<CarState> kept(cars.size());
    for (std::size_t i = 0; i < cars.size(); ++i) kept[i].modes = run.session.ModesInBackup(cars[i].file);
    std::vector<CarLook> looks;
    std::vector<std::string> failures = run.session.Restore(FilesOf(cars), &looks);
    NameMissingBackups(run, cars, failures);
    ReportDone(cars, failures, looks, run, out, err);
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (failures[i].empty() && !kept[i].modes.empty())
            ReportFailure(err, cars[i].file,
                          "Restored, but its backup held the bytes of " + CarModesText(kept[i]) +
                              " already, so the car still carries them");
    // A car the scan stopped at, restored whole, stopped nothing after all.
    const std::string& stopped = run.session.FailedCarFile();
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (failures[i].empty() && SameIgnoringCase(cars[i].file, stopped)) run.scanStop.clear();
    ReportScanStop(run, err);
    // Nothing printed and nothing failed would leave the player guessing.
    if (call.all && cars.empty() && !run.failed)
        err << "quendrix-cli: no car has a backup: there is nothing to restore\n";
}
