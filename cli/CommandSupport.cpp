#include "CommandSupport.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>

#include "CarFilePaths.h"
#include "Commands.h"
#include "Console.h"
#include "FileServices.h"
#include "FolderBar.h"
#include "LetterCase.h"
#include "PrintableText.h"

namespace {

// Control characters and stray bytes would break the one-line-per-car format.
std::string FieldText(const std::string& text) { return PrintableText(text); }

std::string BackupColumn(const CarLook& car)
{
    const BackupLook& look = car.backup;
    // Never "yes" for a car whose backup is its own file.
    if (!car.leadsTo.empty()) return IsBackupText(car.leadsTo);
    const std::string note = PerUserNote(car.placing, PlacingOf(look), look.otherSide);
    if (look.kind == BackupLook::Kind::None) return "no" + note;
    if (look.kind == BackupLook::Kind::Backup) return "yes" + note;
    return BackupLookWords(look) + note;
}

void PrintLine(std::ostream& out, const std::string& row, const std::string& file, const std::string& name,
               const std::string& backup)
{
    out << row << '\t' << FieldText(file) << '\t' << FieldText(name) << '\t' << backup << '\n';
}

bool IsRowNumber(const std::string& car) { return car.find_first_not_of("0123456789") == std::string::npos; }

// The car file a CAR names: as typed, or with the ".ais" that players leave out.
std::string CarFileNamed(const std::string& car)
{
    return IsRowNumber(car) || EndsIgnoringCase(car, ".ais") ? car : car + ".ais";
}

// Edit distance, letter case not counting.
std::size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = FoldedLetter(a[i - 1]) == FoldedLetter(b[j - 1]);
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// At most three, nearest first: a slip or two of the keys away (one for a
// name of up to three letters), or one name starting as the other does.
std::vector<std::string> NearestCarFiles(const GameCars& session, const std::string& car)
{
    const auto stem = [](const std::string& name) {
        return EndsIgnoringCase(name, ".ais") ? name.substr(0, name.size() - 4) : name;
    };
    const std::string typed = stem(car);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (int row = 1; row <= session.CarCount; ++row) {
        const std::string& file = session.CarFiles[row];
        const std::string listed = stem(file);
        const std::size_t distance = Distance(typed, listed);
        const bool prefix = typed.size() >= 3 && listed.size() >= 3 &&
                            (StartsIgnoringCase(listed, typed) || StartsIgnoringCase(typed, listed));
        const std::size_t slips = typed.size() <= 3 ? 1 : std::max<std::size_t>(2, typed.size() / 3);
        if (distance <= slips || prefix) near.emplace_back(distance, file);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> files;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) files.push_back(near[i].second);
    return files;
}

// "the list has rows 1 to 6".
std::string RowsThere(int count)
{
    if (count == 0) return "there are no cars in it";
    if (count == 1) return "the list has row 1 only";
    return "the list has rows 1 to " + std::to_string(count);
}

// 0 when none. A car file name ends in .ais, so digits alone are a row
// number. An exact name wins over one that differs in letter case only.
int RowOf(const GameCars& session, const std::string& typed, std::string& why)
{
    const std::string car = CarFileNamed(typed);
    const std::string& stopped = session.FailedCarFile();
    if (IsRowNumber(car)) {
        std::size_t digits = car.find_first_not_of('0');
        if (digits != std::string::npos && car.size() - digits <= 9) {
            int row = std::stoi(car);
            if (row >= 1 && row <= session.CarCount) return row;
        }
        why = "No row of that number in the list" + (stopped.empty() ? "" : ", which stopped at " + stopped) + "; " +
              RowsThere(session.CarCount);
        return 0;
    }
    using Match = GameCars::FoundRow::Match;
    const GameCars::FoundRow found = session.RowOfCarFile(car);
    if (found.match == Match::One) return found.row + 1;
    if (found.match == Match::Several) why = "Several cars have that file name but for letter case; choose one by its row number";
    else if (stopped == car) why = "Not in the list, which stopped at this car";
    else if (!stopped.empty()) why = "Not in the list, which stopped at " + stopped;
    else {
        why = "No car of that file name in the list";
        const std::vector<std::string> nearest = NearestCarFiles(session, car);
        for (std::size_t i = 0; i < nearest.size(); ++i)
            why += (i == 0 ? "; nearest: " : ", ") + FieldText(nearest[i]);
        if (nearest.empty()) why += "; 'quendrix-cli list GAME' shows them";
    }
    return 0;
}

// Players often name the folder they found the cars in (GAMEDATA,
// Simulation or AICarData): the game folder above it; empty otherwise.
std::string GameFolderAbove(std::string path)
{
    constexpr std::size_t depth = std::size(CarFolderNames);
    // The car folder's path read upward, from the car folder itself.
    const auto folders = [](std::size_t up) { return CarFolderNames[depth - 1 - up]; };
    const auto trim = [](std::string& text) {
        while (text.size() > 1 && FileServices::FolderPartLength(text) == text.size()) text.pop_back();
    };
    trim(path);
    std::size_t first = 0;  // the deepest folder of the path that the GAME may end in
    while (first < depth) {
        const std::size_t cut = FileServices::FolderPartLength(path);
        if (SameIgnoringCase(path.substr(cut), folders(first))) break;
        ++first;
    }
    if (first == depth) return {};
    for (std::size_t i = first; i < depth; ++i) {
        const std::size_t cut = FileServices::FolderPartLength(path);
        if (cut == 0 || !SameIgnoringCase(path.substr(cut), folders(i))) return {};
        path.resize(cut);
        if (i + 1 < depth) trim(path);
    }
    return path;
}

bool Contains(const std::vector<Chosen>& cars, const Chosen& car)
{
    for (const Chosen& chosen : cars)
        if (chosen.row == car.row && (car.row || chosen.file == car.file)) return true;
    return false;
}

}  // namespace

std::string FailureLine(const std::string& message) { return ShownErrorText(PrintableText(message)); }

void ReportFailure(std::ostream& err, const std::string& car, const std::string& message)
{
    err << "quendrix-cli: " << (car.empty() ? "" : PrintableText(car) + ": ") << FailureLine(message) << '\n';
}

int OpenGame(const Call& call, GameRun& run, std::ostream& err)
{
    // As the system takes it (on Windows relative to the drive's own current
    // folder), so that the folder named is the folder used. A GAME that names
    // nothing is a typing error, never the current folder.
    std::string game;
    if (const int code = ResolveGame(call.game, game); code != 0) {
        err << "quendrix-cli: \"" << PrintableText(call.game) << "\" " << UnresolvedGameText(code) << '\n';
        return ExitWrongCall;
    }
    int folderCode = 0;
    try {
        folderCode = run.session.Hold(GameFolderOfPath(game));
    } catch (const std::exception& error) {
        err << "quendrix-cli: \"" << PrintableText(call.game) << "\": " << FailureLine(error.what()) << '\n';
        return ExitCarFailed;
    }
    if (const std::string above = GameFolderAbove(game); folderCode != 0 && !above.empty()) {
        // Unambiguous only where the folder above is a game folder indeed.
        try {
            if (run.session.Hold(above) == 0) folderCode = 0;
        } catch (const std::exception& error) {
            err << "quendrix-cli: \"" << PrintableText(above) << "\": " << FailureLine(error.what()) << '\n';
            return ExitCarFailed;
        }
    }
    if (folderCode != 0) {
        err << "quendrix-cli: \"" << PrintableText(call.game) << "\" is no game folder: it has no " << CarFolderText()
            << " folder\n";
        return ExitWrongCall;
    }
    try {
        run.session.Scan();
    } catch (const std::exception& error) {
        // The scan names the car it stopped at whatever stopped it; the rows
        // before it stay. A restore may yet bring that car back whole: it
        // tells of the stop once it knows (ReportScanStop).
        run.scanStop = FailureOf(error);
        if (call.command != Command::Restore) ReportScanStop(run, err);
    }
    return -1;
}

void ReportScanStop(GameRun& run, std::ostream& err)
{
    if (!run.scanStop.Failed()) return;
    ReportFailure(err, run.session.FailedCarFile(), run.session.ScanStopText());
    run.failed = true;
    if (run.refused == 0 && IsRefusedChange(run.scanStop.code)) run.refused = run.scanStop.code;
    run.scanStop = {};
}

std::vector<Chosen> ChosenCars(const Call& call, GameRun& run, std::ostream& err)
{
    const GameCars& session = run.session;
    const bool restore = call.command == Command::Restore;
    std::vector<Chosen> cars;
    if (call.all && restore) {
        for (const GameCars::ChangedCar& car : session.ChangedCars())
            cars.push_back({car.row ? std::optional<int>(*car.row + 1) : std::nullopt, car.file});
        return cars;
    }
    if (call.all) {
        for (int row = 1; row <= session.CarCount; ++row) cars.push_back({row, session.CarFiles[row]});
        return cars;
    }
    for (const std::string& car : call.cars) {
        std::string why;
        const int row = RowOf(session, car, why);
        if (const std::string file = CarFileNamed(car); row == 0 && restore && session.IsUnlistedWithBackup(file)) {
            if (!Contains(cars, {std::nullopt, file})) cars.push_back({std::nullopt, file});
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

void PrintCar(std::ostream& out, const GameRun& run, const Chosen& car, const CarLook* look)
{
    const GameCars& session = run.session;
    const std::string backup = BackupColumn(look ? *look : session.Look(car.file));
    if (car.row) {
        PrintLine(out, std::to_string(*car.row), car.file, session.Rows()[static_cast<std::size_t>(*car.row - 1)],
                  backup);
        return;
    }
    // A car that is in no row, as a restore brought it back: "-" for its row.
    std::string name;
    try {
        name = session.ShownNameOfCarFile(car.file);
    } catch (const std::exception&) {
        // The restore is done; a name that cannot be read shows empty.
    }
    PrintLine(out, "-", car.file, name, backup);
}

std::vector<std::string> FilesOf(const std::vector<Chosen>& cars)
{
    std::vector<std::string> files;
    for (const Chosen& car : cars) files.push_back(car.file);
    return files;
}

void ReportDone(const std::vector<Chosen>& cars, const std::vector<CarFailure>& failures,
                const std::vector<CarLook>& looks, GameRun& run, std::ostream& out, std::ostream& err)
{
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (failures[i].Failed()) {
            ReportFailure(err, cars[i].file, failures[i].text);
            run.failed = true;
            if (run.refused == 0 && IsRefusedChange(failures[i].code)) run.refused = failures[i].code;
        } else {
            PrintCar(out, run, cars[i], &looks[i]);
        }
    }
}

int Finish(const GameRun& run, std::ostream& out, std::ostream& err)
{
    if (run.refused != 0) {
        const std::string game = run.session.GameFolder();
        const std::string advice = Elevation::AdviceFor(run.refused, CarFolder(game),
                                                        PrintableText(ShownCarFolder(game)),
                                                        Elevation::Reader::CommandLine);
        if (!advice.empty()) err << "quendrix-cli: " << PrintableText(advice) << '\n';
    }
    out.flush();
    if (!out) {
        err << "quendrix-cli: the results could not be written to standard output\n";
        return ExitCarFailed;
    }
    return run.failed ? ExitCarFailed : ExitDone;
}
