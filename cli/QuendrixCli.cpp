// quendrix-cli: the car data work of the Quendrix window from a terminal.
// Results go to standard output, one line per car; every failure goes to
// standard error as one line, and the exit status tells the rest.

#include <cctype>
#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "CommandLine.h"
#include "GamesCommand.h"
#include "IoError.h"
#include "QuendrixVersion.h"
#include "Windows1252.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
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

// The rows the scan appends, in order; row r (from 1) is slot r of the table.
class CollectedRows : public CarList {
public:
    void Append(const std::string& displayName) override { names.push_back(displayName); }
    std::vector<std::string> names;
};

struct Catalogue {
    std::string gameFolder;
    CollectedRows rows;
    CarFileTable carFiles;
    int carCount = 0;
    const std::string& FileOf(int row) const { return carFiles[row]; }
};

// Control characters would break the one-line-per-car format.
std::string FieldText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) out += "\xEF\xBF\xBD";
        else out += static_cast<char>(c);
    }
    return out;
}

void PrintRow(const Catalogue& catalogue, int row)
{
    const std::string& file = catalogue.FileOf(row);
    const std::string name = Windows1252ToUtf8(ShownName(catalogue.rows.names[static_cast<std::size_t>(row - 1)]));
    std::cout << row << '\t' << FieldText(file) << '\t' << FieldText(name) << '\t'
              << (HasBackup(catalogue.gameFolder, file) ? "yes" : "no") << '\n';
}

// A status line: the list's first three fields, then the car's state.
void PrintStatusRow(const Catalogue& catalogue, int row, const CarState& state)
{
    const std::string& file = catalogue.FileOf(row);
    const std::string name = Windows1252ToUtf8(ShownName(catalogue.rows.names[static_cast<std::size_t>(row - 1)]));
    std::cout << row << '\t' << FieldText(file) << '\t' << FieldText(name) << '\t'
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
bool Scan(Catalogue& catalogue)
{
    std::string failedCar;
    try {
        ScanCarFiles(catalogue.gameFolder, catalogue.rows, catalogue.carFiles, catalogue.carCount,
                     &failedCar);
        return true;
    } catch (const std::exception& error) {
        ReportFailure(failedCar, error.what());
        return false;
    }
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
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
            if (row >= 1 && row <= catalogue.carCount) return row;
        }
        why = "No row of that number in the list";
        return 0;
    }
    std::vector<int> matches;
    for (int row = 1; row <= catalogue.carCount; ++row) {
        if (catalogue.FileOf(row) == car) return row;
        if (SameIgnoringCase(catalogue.FileOf(row), car)) matches.push_back(row);
    }
    if (matches.size() == 1) return matches.front();
    why = matches.empty() ? "No car of that file name in the list"
                          : "Several cars have that file name but for letter case; choose one by its row number";
    return 0;
}

// The rows to work on, each once, in the order named; a CAR that names no
// row is reported and counts as a failed car.
std::vector<int> ChosenRows(const Call& call, const Catalogue& catalogue, bool& failed)
{
    std::vector<int> rows;
    if (call.all) {
        for (int row = 1; row <= catalogue.carCount; ++row) {
            if (call.command == Command::Restore && !HasBackup(catalogue.gameFolder, catalogue.FileOf(row)))
                continue;
            rows.push_back(row);
        }
        return rows;
    }
    for (const std::string& car : call.cars) {
        std::string why;
        int row = RowOf(catalogue, car, why);
        if (row == 0) {
            ReportFailure(car, why);
            failed = true;
            continue;
        }
        bool seen = false;
        for (int chosen : rows) seen = seen || chosen == row;
        if (!seen) rows.push_back(row);
    }
    return rows;
}

int Run(const Call& call)
{
    Catalogue catalogue;
    catalogue.gameFolder = GameFolderOfPath(call.game);
    if (!CarFolderExists(catalogue.gameFolder)) {
        // The car folder's own path with the game folder left out, so that it
        // shows with this system's separators.
        std::string carFolder = CarFolder("");
        carFolder = carFolder.substr(1, carFolder.size() - 2);
        std::cerr << "quendrix-cli: \"" << call.game << "\" is no game folder: it has no " << carFolder
                  << " folder\n";
        return ExitWrongCall;
    }

    bool failed = !Scan(catalogue);

    if (call.command == Command::List) {
        for (int row = 1; row <= catalogue.carCount; ++row) PrintRow(catalogue, row);
    } else if (call.command == Command::Status) {
        for (int row : ChosenRows(call, catalogue, failed)) {
            const CarState state = CarStateOf(catalogue.gameFolder, catalogue.FileOf(row));
            PrintStatusRow(catalogue, row, state);
            if (state.kind == CarState::Kind::BackupUnreadable || state.kind == CarState::Kind::CarUnreadable) {
                ReportFailure(catalogue.FileOf(row), CarStateWords(state));
                failed = true;
            }
        }
    } else {
        for (int row : ChosenRows(call, catalogue, failed)) {
            const std::string& file = catalogue.FileOf(row);
            try {
                if (call.command == Command::Update) PatchCarFile(catalogue.gameFolder, file, call.mode);
                else RestoreCarFile(catalogue.gameFolder, file);
            } catch (const std::exception& error) {
                ReportFailure(file, error.what());
                failed = true;
                continue;
            }
            PrintRow(catalogue, row);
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
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    try {
        const Call call = ReadCall(arguments);
        if (call.help) {
            std::cout << HelpText(call.command) << std::flush;
            return std::cout ? ExitDone : ExitCarFailed;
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
