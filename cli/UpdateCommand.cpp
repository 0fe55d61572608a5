#include "Commands.h"
#include "CommandSupport.h"

int UpdateCommand(const Call& call, std::ostream& out, std::ostream& err)
{
    GameRun run;
    if (int status = OpenGame(call, run, err); status >= 0) return status;
    // All cars at once, so that their backups reach the disk with one sync.
    const std::vector<Chosen> cars = ChosenCars(call, run, err);
    ReportDone(cars, run.session.Update(FilesOf(cars), call.mode), run, out, err);
    return Finish(run, out, err);
}
