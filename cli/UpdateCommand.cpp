#include "Commands.h"
#include "CommandSupport.h"

void UpdateCommand(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    // All cars at once, so that their backups reach the disk with one sync.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    ReportDone(cars, run.session.Update(FilesOf(cars), call.mode), run, out, err);
}
