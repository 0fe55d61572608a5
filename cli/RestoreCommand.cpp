#include "Commands.h"
#include "CommandSupport.h"

int RestoreCommand(const Call& call, std::ostream& out, std::ostream& err)
{
    GameRun run;
    if (int status = OpenGame(call, run, err); status >= 0) return status;
    // All cars at once, so that they reach the disk with one sync before any backup goes.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    const std::vector<std::string> failures = run.session.Restore(FilesOf(cars));
    ReportDone(cars, failures, run, out, err);
    // A car the scan stopped at, restored whole, stopped nothing after all.
    const std::string& stopped = run.session.FailedCarFile();
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (failures[i].empty() && SameIgnoringCase(cars[i].file, stopped)) run.scanStop.clear();
    ReportScanStop(run, err);
    return Finish(run, out, err);
}
