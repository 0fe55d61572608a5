#include "CommandSupport.h"

#include <cstddef>
#include <exception>

#include "CarDataFiles.h"
#include "Commands.h"
#include "Console.h"
#include "IoError.h"

namespace {

// Control characters and stray bytes would break the one-line-per-car format.
std::string FieldText(const std::string& text) { return PrintableText(text); }

// The BACKUP column: yes, no, or what stands at the backup name instead;
// then where per-user copies stand in for the real files.
std::string BackupColumn(const CarSession& session, const std::string& file)
{
    const BackupLook look = session.BackupState(file);
    const std::string note = PerUserNote(session.PlacingOf(file), PlacingOf(look));
    if (look.kind == BackupLook::Kind::None) return "no" + note;
    if (look.kind == BackupLook::Kind::Backup) return "yes" + note;
    return BackupLookWords(look) + note;
}

void PrintLine(std::ostream& out, const std::string& row, const std::string& file, const std::string& name,
               const std::string& backup)
{
    out << row << '\t' << FieldText(file) << '\t' << FieldText(name) << '\t' << backup << '\n';
}

// The row a CAR argument names, 0 when none does. A car file name never
// consists of digits alone (it ends in .ais), so digits are a row number.
// An exact name wins over one that differs in letter case only.
int RowOf(const CarSession& session, const std::string& car, std::string& why)
{
    const std::string& stopped = session.FailedCarFile();
    if (car.find_first_not_of("0123456789") == std::string::npos) {
        std::size_t digits = car.find_first_not_of('0');
        if (digits != std::string::npos && car.size() - digits <= 9) {
            int row = std::stoi(car);
            if (row >= 1 && row <= session.CarCount) return row;
        }
        why = stopped.empty() ? "No row of that number in the list"
                              : "No row of that number in the list, which stopped at " + stopped;
        return 0;
    }
    const int found = session.RowOfCarFile(car);
    if (found >= 0) return found + 1;
    if (found == -2) why = "Several cars have that file name but for letter case; choose one by its row number";
    else if (stopped == car) why = "Not in the list, which stopped at this car";
    else if (!stopped.empty()) why = "Not in the list, which stopped at " + stopped;
    else why = "No car of that file name in the list";
    return 0;
}

// A failure for access denied: its words alone, or within the words of the
// step that met it ("No backup could be made (File access denied), ...").
bool Contains(const std::vector<Chosen>& cars, const Chosen& car)
{
    for (const Chosen& chosen : cars)
        if (chosen.row == car.row && (car.row != 0 || chosen.file == car.file)) return true;
    return false;
}

}  // namespace

void ReportFailure(std::ostream& err, const std::string& car, const std::string& message)
{
    err << "quendrix-cli: " << (car.empty() ? "" : car + ": ") << ShownErrorText(message) << '\n';
}

int OpenGame(const Call& call, GameRun& run, std::ostream& err)
{
    // GAME as the system takes it (on Windows relative to the drive's own
    // current folder, forward slashes for backslashes), so that the folder
    // named is the folder used.
    std::string game;
    // A GAME that names nothing is a typing error, never the current folder.
    if (const int code = ResolveGame(call.game, game); code != 0) {
        err << "quendrix-cli: \"" << call.game << "\" " << UnresolvedGameText(code) << '\n';
        return ExitWrongCall;
    }
    int folderCode = 0;
    try {
        folderCode = run.session.Hold(GameFolderOfPath(game));
    } catch (const std::exception& error) {
        err << "quendrix-cli: \"" << call.game << "\": " << ShownErrorText(error.what()) << '\n';
        return ExitCarFailed;
    }
    if (folderCode != 0) {
        err << "quendrix-cli: \"" << call.game << "\" is no game folder: it has no " << CarFolderText() << " folder\n";
        return ExitWrongCall;
    }
    try {
        run.session.Scan();
    } catch (const std::exception& error) {
        // The scan names the car it stopped at whatever stopped it; the rows
        // before it stay.
        ReportFailure(err, run.session.FailedCarFile(), error.what());
        run.failed = true;
        run.accessDenied = IsAccessDenied(error.what());
    }
    return -1;
}

std::vector<Chosen> ChosenCars(const Call& call, GameRun& run, std::ostream& err)
{
    const CarSession& session = run.session;
    const bool restore = call.command == Command::Restore;
    std::vector<Chosen> cars;
    if (call.all && restore) {
        for (const CarSession::ChangedCar& car : session.ChangedCars()) cars.push_back({car.row + 1, car.file});
        return cars;
    }
    if (call.all) {
        for (int row = 1; row <= session.CarCount; ++row) cars.push_back({row, session.CarFiles[row]});
        return cars;
    }
    for (const std::string& car : call.cars) {
        std::string why;
        const int row = RowOf(session, car, why);
        if (row == 0 && restore && session.IsGoneWithBackup(car)) {
            if (!Contains(cars, {0, car})) cars.push_back({0, car});
            continue;
        }
        if (row == 0) {
            ReportFailure(err, car, why);
            run.failed = true;
            continue;
        }
        if (!Contains(cars, {row, {}})) cars.push_back({row, session.CarFiles[row]});
    }
    return cars;
}

void PrintCar(std::ostream& out, const GameRun& run, const Chosen& car)
{
    const CarSession& session = run.session;
    if (car.row > 0) {
        PrintLine(out, std::to_string(car.row), car.file, session.Rows()[static_cast<std::size_t>(car.row - 1)],
                  BackupColumn(session, car.file));
        return;
    }
    // A car that is in no row, as a restore brought it back: "-" for its row.
    std::string name;
    try {
        name = session.ShownNameOfCarFile(car.file);
    } catch (const std::exception&) {
        // The restore is done; a name that cannot be read shows empty.
    }
    PrintLine(out, "-", car.file, name, BackupColumn(session, car.file));
}

std::vector<std::string> FilesOf(const std::vector<Chosen>& cars)
{
    std::vector<std::string> files;
    for (const Chosen& car : cars) files.push_back(car.file);
    return files;
}

void ReportDone(const std::vector<Chosen>& cars, const std::vector<std::string>& failures, GameRun& run,
                std::ostream& out, std::ostream& err)
{
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (!failures[i].empty()) {
            ReportFailure(err, cars[i].file, failures[i]);
            run.failed = true;
            if (IsAccessDenied(failures[i])) run.accessDenied = true;
        } else {
            PrintCar(out, run, cars[i]);
        }
    }
}

int Finish(const GameRun& run, std::ostream& out, std::ostream& err)
{
    // Only where the folder's rights are the cause: a read-only car in a
    // folder this user may write is denied too, and needs no other user.
    if (run.accessDenied) {
        if (FileServices::DeniesWriting(CarFolder(run.session.GameFolder()))) {
            const std::string folder = ShownCarFolder(run.session.GameFolder());
            err << "quendrix-cli: this user may not change the car folder \"" << PrintableText(folder)
                << "\": " << ThisSystem.folderDeniedAdvice << '\n';
        }
    }
    out.flush();
    if (!out) {
        err << "quendrix-cli: the results could not be written to standard output\n";
        return ExitCarFailed;
    }
    return run.failed ? ExitCarFailed : ExitDone;
}
