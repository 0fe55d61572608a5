// quendrix-cli: the car data work of the Quendrix window from a terminal.
// Results go to standard output, one line per car; every failure goes to
// standard error as one line, and the exit status tells the rest.

#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarSession.h"
#include "CarState.h"
#include "CommandLine.h"
#include "GamesCommand.h"
#include "IoError.h"
#include "QuendrixVersion.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include "WindowsText.h"
#endif

namespace {

#ifdef _WIN32
// The names go out as UTF-8, which a Windows console shows as such only while
// its output code page says so; the user's code page is back at the end.
class Utf8Console {
public:
    Utf8Console() : previous_(GetConsoleOutputCP())
    {
        if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console()
    {
        if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(previous_);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT previous_;
};
#endif

constexpr int ExitDone = 0;
constexpr int ExitCarFailed = 1;
constexpr int ExitWrongCall = 2;

// The cars of the run: the rows as the window lists them, row r (from 1)
// being slot r of CarFiles.
struct Catalogue {
    std::string gameFolder;
    CarSession session;
    int Count() const { return session.CarCount; }
    const std::string& FileOf(int row) const { return session.CarFiles[row]; }
    const std::string& NameOf(int row) const { return session.Rows()[static_cast<std::size_t>(row - 1)]; }
    // The car the scan stopped at, if it stopped.
    const std::string& FailedCar() const { return session.FailedCarFile(); }
};

// Control characters and stray bytes would break the one-line-per-car format.
std::string FieldText(const std::string& text) { return PrintableText(text); }

// The BACKUP column: yes, no, or what stands at the backup name instead.
std::string BackupColumn(const CarFolderSession& folder, const std::string& file)
{
    const BackupLook look = LookAtBackup(folder, file);
    if (look.kind == BackupLook::Kind::None) return "no";
    if (look.kind == BackupLook::Kind::Backup) return "yes";
    return BackupLookWords(look);
}

void PrintLine(const std::string& row, const std::string& file, const std::string& name, const std::string& backup)
{
    std::cout << row << '\t' << FieldText(file) << '\t' << FieldText(name) << '\t' << backup << '\n';
}

void PrintRow(const Catalogue& catalogue, const CarFolderSession& folder, int row)
{
    const std::string& file = catalogue.FileOf(row);
    PrintLine(std::to_string(row), file, catalogue.NameOf(row), BackupColumn(folder, file));
}

// A car that is in no row, as a restore brought it back: "-" for its row.
void PrintUnlisted(const CarFolderSession& folder, const std::string& file)
{
    std::string nameField;
    try {
        char field[NameFieldLength];
        RecordFile car;
        car.Open(folder.PathOf(file), NameFieldLength);
        car.Read(field, 1);
        car.Close();
        nameField.assign(field, NameFieldLength);
    } catch (const std::exception&) {
        // The restore is done; a name that cannot be read shows empty.
    }
    PrintLine("-", file, ShownNameUtf8(nameField), BackupColumn(folder, file));
}

// A status line: the list's first three fields, then the car's state.
void PrintStatusRow(const Catalogue& catalogue, int row, const CarState& state)
{
    const std::string& file = catalogue.FileOf(row);
    std::cout << row << '\t' << FieldText(file) << '\t' << FieldText(catalogue.NameOf(row)) << '\t'
              << FieldText(CarStateText(state)) << '\n';
}

void ReportFailure(const std::string& car, const std::string& message)
{
    std::cerr << "quendrix-cli: " << (car.empty() ? "" : car + ": ") << ShownErrorText(message) << '\n';
}

void ReportWrongCall(const Call& call)
{
    std::cerr << "quendrix-cli: " << call.wrong << '\n' << UsageLine(call.command) << '\n';
}

// Scans the car folder as the window does at start-up. False when the scan
// stopped at a car it could not read; the rows before it stay.
bool Scan(Catalogue& catalogue, const CarFolderSession& folder)
{
    try {
        catalogue.session.Scan(folder);
        return true;
    } catch (const std::exception& error) {
        // The scan names the car it stopped at whatever stopped it.
        ReportFailure(catalogue.FailedCar(), error.what());
        return false;
    }
}

// The row a CAR argument names, 0 when none does. A car file name never
// consists of digits alone (it ends in .ais), so digits are a row number.
// An exact name wins over one that differs in letter case only.
int RowOf(const Catalogue& catalogue, const std::string& car, std::string& why)
{
    if (car.find_first_not_of("0123456789") == std::string::npos) {
        std::size_t digits = car.find_first_not_of('0');
        if (digits != std::string::npos && car.size() - digits <= 9) {
            int row = std::stoi(car);
            if (row >= 1 && row <= catalogue.Count()) return row;
        }
        why = catalogue.FailedCar().empty() ? "No row of that number in the list"
                                            : "No row of that number in the list, which stopped at " + catalogue.FailedCar();
        return 0;
    }
    const int found = catalogue.session.RowOfCarFile(car);
    if (found >= 0) return found + 1;
    if (found == -2) why = "Several cars have that file name but for letter case; choose one by its row number";
    else if (catalogue.FailedCar() == car) why = "Not in the list, which stopped at this car";
    else if (!catalogue.FailedCar().empty()) why = "Not in the list, which stopped at " + catalogue.FailedCar();
    else why = "No car of that file name in the list";
    return 0;
}

// A name that can only be a car file of the car folder itself.
bool IsPlainCarName(const std::string& car)
{
    return IsCarFileName(car) && car.find('/') == std::string::npos && car.find('\\') == std::string::npos &&
           car.find(':') == std::string::npos;
}

// A car whose file is gone but whose backup is there: the restore brings it
// back under the name given.
bool IsGoneWithBackup(const CarFolderSession& folder, const std::string& car)
{
    return IsPlainCarName(car) && folder.Find(car).empty() && !folder.Find(BackupFileName(car)).empty();
}

// The cars whose files are gone and whose backups are there, by the backup
// name with "ais" in place of "OLD", in listing order.
std::vector<std::string> GoneCarsWithBackups(const CarFolderSession& folder)
{
    std::vector<std::string> cars;
    for (const FileServices::Entry& entry : folder.Listing()) {
        const std::string& name = entry.name;
        if (entry.kind == FileServices::EntryKind::Folder || name.size() < 4 ||
            FoldedName(name.substr(name.size() - 4)) != ".old")
            continue;
        const std::string car = name.substr(0, name.size() - 3) + "ais";
        if (folder.Find(car).empty() && folder.Find(BackupFileName(car)) == name) cars.push_back(car);
    }
    return cars;
}

// The rows to work on, each once, in the order named; a CAR that names no
// row is reported and counts as a failed car.
// Row 0 with a file name stands for a car that is gone but has its backup.
struct Chosen {
    int row;
    std::string file;
};

std::vector<Chosen> ChosenRows(const Call& call, const Catalogue& catalogue, const CarFolderSession& folder,
                               bool& failed)
{
    std::vector<Chosen> rows;
    if (call.all) {
        for (int row = 1; row <= catalogue.Count(); ++row) {
            if (call.command == Command::Restore && !HasBackup(folder, catalogue.FileOf(row))) continue;
            rows.push_back({row, catalogue.FileOf(row)});
        }
        if (call.command == Command::Restore)
            for (const std::string& car : GoneCarsWithBackups(folder)) rows.push_back({0, car});
        return rows;
    }
    for (const std::string& car : call.cars) {
        std::string why;
        int row = RowOf(catalogue, car, why);
        if (row == 0 && call.command == Command::Restore && IsGoneWithBackup(folder, car)) {
            bool seen = false;
            for (const Chosen& chosen : rows) seen = seen || (chosen.row == 0 && chosen.file == car);
            if (!seen) rows.push_back({0, car});
            continue;
        }
        if (row == 0) {
            ReportFailure(car, why);
            failed = true;
            continue;
        }
        bool seen = false;
        for (const Chosen& chosen : rows) seen = seen || chosen.row == row;
        if (!seen) rows.push_back({row, catalogue.FileOf(row)});
    }
    return rows;
}

int Run(const Call& call)
{
    Catalogue catalogue;
    // GAME as the system takes it (on Windows relative to the drive's own
    // current folder, forward slashes for backslashes), so that the folder
    // named is the folder used.
    std::string game;
    int code = FileServices::FullPath(call.game, game);
    // A GAME that names nothing is a typing error, never the current folder.
    if (code != 0 || (!FileServices::FolderExists(game) && !FileServices::FileExists(game))) {
        FileServices::EntryKind kind;
        if (code == 0) code = FileServices::KindOf(game, kind);
        std::cerr << "quendrix-cli: \"" << call.game << "\" "
                  << (code == IoCode::FilenameTooLong ? "is a path too long for this system" : "does not exist") << '\n';
        return ExitWrongCall;
    }
    catalogue.gameFolder = GameFolderOfPath(game);

    // The car folder is held for the whole run, so that no other run changes
    // a car between the list and the work on it.
    std::unique_ptr<CarFolderSession> folder;
    try {
        folder = std::make_unique<CarFolderSession>(catalogue.gameFolder);
    } catch (const std::exception& error) {
        std::cerr << "quendrix-cli: \"" << call.game << "\": " << ShownErrorText(error.what()) << '\n';
        return ExitCarFailed;
    }
    if (folder->FolderCode() != 0) {
        std::cerr << "quendrix-cli: \"" << call.game << "\" is no game folder: it has no " << CarFolderText()
                  << " folder\n";
        return ExitWrongCall;
    }

    bool failed = !Scan(catalogue, *folder);

    if (call.command == Command::List) {
        for (int row = 1; row <= catalogue.Count(); ++row) PrintRow(catalogue, *folder, row);
    } else if (call.command == Command::Status) {
        for (const Chosen& chosen : ChosenRows(call, catalogue, *folder, failed)) {
            const CarState state = CarStateOf(*folder, chosen.file);
            PrintStatusRow(catalogue, chosen.row, state);
            if (state.kind == CarState::Kind::BackupUnreadable || state.kind == CarState::Kind::CarUnreadable ||
                state.kind == CarState::Kind::NoBackupThere) {
                ReportFailure(chosen.file, CarStateWords(state));
                failed = true;
            }
        }
    } else {
        // All cars at once, so that their backups reach the disk with one sync.
        const std::vector<Chosen> chosen = ChosenRows(call, catalogue, *folder, failed);
        std::vector<std::string> files;
        for (const Chosen& car : chosen) files.push_back(car.file);
        const std::vector<std::string> failures = call.command == Command::Update
                                                      ? PatchCarFiles(*folder, files, call.mode)
                                                      : RestoreCarFiles(*folder, files);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (!failures[i].empty()) {
                ReportFailure(chosen[i].file, failures[i]);
                failed = true;
            } else if (chosen[i].row == 0) {
                PrintUnlisted(*folder, chosen[i].file);
            } else {
                PrintRow(catalogue, *folder, chosen[i].row);
            }
        }
    }

    std::cout.flush();
    if (!std::cout) {
        std::cerr << "quendrix-cli: the results could not be written to standard output\n";
        failed = true;
    }
    return failed ? ExitCarFailed : ExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    const Utf8Console console;
#endif
    std::vector<std::string> arguments;
#ifdef _WIN32
    // The arguments as typed, in UTF-16: the ANSI argv would turn a name
    // outside the ANSI code page into look-alikes or question marks.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.push_back(WindowsText::Utf8(wide[i]));
        LocalFree(wide);
    } else {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    }
#else
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif

    try {
        const Call call = ReadCall(arguments);
        if (call.help) {
            std::cout << HelpText(call.command) << std::flush;
            if (std::cout) return ExitDone;
            std::cerr << "quendrix-cli: the help could not be written to standard output\n";
            return ExitCarFailed;
        }
        if (call.version) {
            std::cout << "quendrix-cli " QUENDRIX_VERSION "\n" << std::flush;
            return std::cout ? ExitDone : ExitCarFailed;
        }
        if (!call.wrong.empty()) {
            ReportWrongCall(call);
            return ExitWrongCall;
        }
        if (call.command == Command::Games) return RunGames();
        return Run(call);
    } catch (const std::exception& error) {
        // Out of memory and the like: still one readable line, never a crash.
        std::cerr << "quendrix-cli: " << ShownErrorText(error.what()) << '\n';
        return ExitCarFailed;
    }
}
