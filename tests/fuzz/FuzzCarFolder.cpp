// The car folder's work on a fuzzed folder: runs of scans, states, updates
// and restores of one car and of batches, each run holding the folder with
// its per-user copies, and after every run the rules: no temporary file
// left, nothing outside changed, no original lost, a restored car its
// original, an updated car in a state that names its mode.

#include "CarCatalogue.h"
#include "CarFailure.h"
#include "CarFolder.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "FuzzedGame.h"

namespace {

using namespace fuzzing;

PatchMode ModeOf(Input& in)
{
    return CarModes[in.Below(CarModeCount)].mode;
}

void CheckStateNames(const CarFolderSession& folder, const std::string& car, PatchMode mode, const std::string& run)
{
    const CarState state = CarStateOf(folder, car);
    bool named = state.kind == CarState::Kind::Unchanged;  // its original already had the mode's bytes
    for (PatchMode standing : state.modes) named = named || standing == mode;
    if (state.kind != CarState::Kind::Changed && state.kind != CarState::Kind::Unchanged) named = false;
    if (!named) Broken("the state after an update names its mode", run + ": " + car + " is " + CarStateText(state));
}

void Step(FuzzedGame& game, CarFolderSession& folder, Input& in, const std::string& run)
{
    const std::size_t step = in.Below(6);
    Show(run + ": step " + std::to_string(step));
    switch (step) {
    case 0: {
        CarRows rows;
        CarFileTable table;
        int count = 0;
        std::string failed;
        try {
            ScanCarFiles(folder, rows, table, count, &failed);
        } catch (const CarDataError&) {
        }
        if (static_cast<std::size_t>(count) != rows.names.size() || table.Slots() < count)
            Broken("the scan's rows match its car files", run);
        break;
    }
    case 1: {
        const std::string car = FuzzedGame::CarName(in);
        (void)CarStateText(CarStateOf(folder, car));
        break;
    }
    case 2: {
        const std::string car = FuzzedGame::CarName(in);
        const PatchMode mode = ModeOf(in);
        Show("  update " + car + " " + CarModeOf(mode)->name);
        try {
            PatchCarFile(folder, car, mode);
        } catch (const CarDataError&) {
            break;
        }
        game.CheckUpdated(car, mode, run);
        CheckStateNames(folder, car, mode, run);
        break;
    }
    case 3: {
        const std::string car = FuzzedGame::CarName(in);
        Show("  restore " + car);
        try {
            RestoreCarFile(folder, car);
        } catch (const CarDataError& error) {
            Show(std::string("  refused: ") + error.what());
            break;
        }
        game.CheckRestored(car, run);
        break;
    }
    case 4:
    case 5: {
        const bool update = in.Byte() & 1;
        const PatchMode mode = ModeOf(in);
        std::vector<std::string> cars(1 + in.Below(4));
        for (std::string& car : cars) car = FuzzedGame::CarName(in);
        std::string named;
        for (const std::string& car : cars) named += " " + car;
        Show(std::string(update ? "  update batch " : "  restore batch ") + CarModeOf(mode)->name + ":" + named);
        std::vector<CarFailure> failures;
        try {
            failures = update ? PatchCarFiles(folder, cars, mode) : RestoreCarFiles(folder, cars);
        } catch (const CarDataError&) {
            break;
        }
        if (failures.size() != cars.size()) Broken("a batch answers for every car", run);
        for (const CarFailure& failure : failures) Show("  " + (failure.Failed() ? failure.text : "done"));
        for (std::size_t i = 0; i < cars.size(); ++i) {
            if (failures[i].Failed()) continue;
            if (update) {
                game.CheckUpdated(cars[i], mode, run);
                CheckStateNames(folder, cars[i], mode, run);
            } else {
                // A car named twice in one restore is restored by its first
                // mention; the second finds no backup and fails.
                bool first = true;
                for (std::size_t j = 0; j < i; ++j) first = first && !SameIgnoringCase(cars[j], cars[i]);
                if (first) game.CheckRestored(cars[i], run);
            }
        }
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    FuzzedGame game(in);
    for (int run = 1; run <= 4 && !in.Empty(); ++run) {
        const std::string name = "run " + std::to_string(run);
        {
            std::unique_ptr<CarFolderSession> folder;
            try {
                folder = std::make_unique<CarFolderSession>(game.Game(), game.CopiesText());
            } catch (const CarDataError&) {
                continue;
            }
            const std::size_t steps = 1 + in.Below(3);
            for (std::size_t s = 0; s < steps; ++s) Step(game, *folder, in, name);
        }
        game.CheckAfterRun(name);
    }
    return 0;
}
