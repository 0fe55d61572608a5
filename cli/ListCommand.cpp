#include "Commands.h"
#include "CommandSupport.h"

int ListCommand(const Call& call, std::ostream& out, std::ostream& err)
{
    GameRun run;
    if (int status = OpenGame(call, run, err); status >= 0) return status;
    for (int row = 1; row <= run.session.CarCount; ++row) PrintCar(out, run, {row, run.session.CarFiles[row]});
    return Finish(run, out, err);
}
