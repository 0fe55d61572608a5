#include "Commands.h"
#include "CommandSupport.h"

void UpdateCommand(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // All cars at once, so that their backups reach the disk with one sync.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    // Each car's line tells of it as its steps left it.
    std::vector<CarLook> looks;
    const std::vector<std::string> failures = run.session.Update(FilesOf(cars), call.mode, &looks);
    ReportDone(cars, failures, looks, run, out, err);
}
