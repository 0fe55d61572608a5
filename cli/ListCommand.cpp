#include "Commands.h"
#include "CommandSupport.h"

void ListCommand(const Call&, GameRun& run, std::ostream& out, std::ostream&)
{
    for (int row = 1; row <= run.session.CarCount; ++row) PrintCar(out, run, {row, run.session.CarFiles[row]});
}
