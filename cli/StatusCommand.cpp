#include "Commands.h"
#include "CommandSupport.h"
#include "PrintableText.h"

void StatusCommand(const Call& call, GameRun& run, std::ostream& out, std::ostream& err)
{
    for (const Chosen& car : ChosenCars(call, run, err)) {
        const CarState state = run.session.StateOf(car.file);
        // The list's first three fields, then the car's state.
        out << car.row << '\t' << PrintableText(car.file) << '\t'
            << PrintableText(run.session.Rows()[static_cast<std::size_t>(car.row - 1)]) << '\t'
            << PrintableText(CarStateText(state)) << '\n';
        if (state.kind == CarState::Kind::BackupUnreadable || state.kind == CarState::Kind::CarUnreadable ||
            state.kind == CarState::Kind::NoBackupThere || state.kind == CarState::Kind::IsBackup) {
            ReportFailure(err, car.file, CarStateWords(state));
            run.failed = true;
        }
    }
}
