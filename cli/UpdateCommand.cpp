#include "Commands.h"
#include "CommandSupport.h"

void UpdateCommand(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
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
