#include "Commands.h"
#include "CommandSupport.h"

int RestoreCommand(const Call& call, std::ostream& out, std::ostream& err)
{
    GameRun run;
    if (int status = OpenGame(call, run, err); status >= 0) return status;
    // All cars at once, so that they reach the disk with one sync before any backup goes.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    ReportDone(cars, run.session.Restore(FilesOf(cars)), run, out, err);
    return Finish(run, out, err);
}
