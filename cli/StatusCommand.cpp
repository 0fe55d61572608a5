#include "Commands.h"
#include "CommandSupport.h"

int StatusCommand(const Call& call, std::ostream& out, std::ostream& err)
{
    GameRun run;
    if (int status = OpenGame(call, run, err); status >= 0) return status;
    for (const Chosen& car : ChosenCars(call, run, err)) {
        const CarState state = run.session.StateOf(car.file);
        // The list's first three fields, then the car's state.
        out << car.row << '\t' << PrintableText(car.file) << '\t'
            << PrintableText(run.session.Rows()[static_cast<std::size_t>(car.row - 1)]) << '\t'
            << PrintableText(CarStateText(state)) << '\n';
        if (state.kind == CarState::Kind::BackupUnreadable || state.kind == CarState::Kind::CarUnreadable ||
            state.kind == CarState::Kind::NoBackupThere) {
            ReportFailure(err, car.file, CarStateWords(state));
            run.failed = true;
        }
    }
    return Finish(run, out, err);
}
