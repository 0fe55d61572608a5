// Writes a small game folder to try Quendrix on: an empty Porsche.exe and a
// few opponent car files of our own making (a 30-byte name field padded with
// zero bytes, then filler). Run again, it puts every file back as new. It
// writes only into a folder that is new, empty or its own, so that pointed at
// a real game by mistake it changes nothing there.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "IoError.h"

namespace {

struct DemoCar {
    const char* fileName;
    const char* name;  // Windows-1252 bytes
    std::size_t size;
};

// \xC9 is an E with an acute accent in the game's code page.
const DemoCar Cars[] = {
    {"carrera.ais", "Carrera 2.7 RS", 300},
    {"speedster.ais", "356 Speedster", 320},
    {"spyder.ais", "550 Spyder", 300},
    {"turbo.ais", "911 Turbo 3.3", 352},
    {"boxster.ais", "Boxster \xC9" "dition", 300},
    {"gt1.ais", "GT1 Stra\xDF" "enversion", 310},
};

namespace fs = std::filesystem;

// The file that tells a folder as one of ours, and what it says.
const char MarkerName[] = ".quendrix-demo-game";
const char MarkerText[] = "A demo game folder made by make_demo_game of Quendrix.\n";

// The folder's names that it may write: a folder that does not exist or holds
// nothing yet, one with its marker, or one that an earlier make_demo_game made
// (its Porsche.exe is empty, as no game's is). why receives what stops it.
bool IsOurs(const fs::path& game, std::string& why)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(game, error);
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status)) {
        why = "it is not a folder";
        return false;
    }
    if (fs::is_empty(game, error) && !error) return true;
    if (fs::is_regular_file(fs::symlink_status(game / MarkerName, error))) return true;
    const fs::path executable = game / "Porsche.exe";
    if (fs::is_regular_file(fs::symlink_status(executable, error)) && fs::file_size(executable, error) == 0 && !error)
        return true;
    why = "it holds files that make_demo_game did not make (a game?)";
    return false;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// The arguments as typed: on Windows in UTF-16, since the ANSI ones would turn
// a name outside the code page into a look-alike of another folder's.
std::vector<fs::path> Arguments(int argc, char** argv)
{
    std::vector<fs::path> arguments;
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.emplace_back(std::wstring(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

// A path for a message, in UTF-8 whatever the system's code page.
std::string Shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    // Built up in place: GCC 12 at -O3 warns of an overlap in "..." + string&&.
    std::string shown(1, '"');
    shown.append(text.begin(), text.end());
    shown += '"';
    return shown;
}

bool IsHelp(const fs::path& argument)
{
    const fs::path::string_type& text = argument.native();
    for (const char* help : {"--help", "-h"
#ifdef _WIN32
                             , "/?"
#endif
         })
        if (text == fs::path(help).native()) return true;
    return false;
}

int MakeDemoGame(int argc, char** argv)
{
    const char* const usage =
        "usage: make_demo_game FOLDER\n"
        "Makes FOLDER a demo game to try Quendrix on: an empty Porsche.exe and six\n"
        "opponent car files in GAMEDATA/Simulation/AICarData. Run again, it puts\n"
        "the cars back as new and removes their backups. FOLDER must be new, empty,\n"
        "or a demo game that make_demo_game made.\n";
    const std::vector<fs::path> arguments = Arguments(argc, argv);
    if (arguments.size() == 1 && IsHelp(arguments[0])) {
        std::cout << usage << std::flush;
        return std::cout ? 0 : 1;
    }
    if (arguments.size() != 1) {
        std::cerr << usage;
        return 2;
    }
    const fs::path& game = arguments[0];
    std::string why;
    if (!IsOurs(game, why)) {
        std::cerr << "make_demo_game: " << Shown(game) << " was left as it is: " << why
                  << "; name a new or empty folder\n";
        return 1;
    }
    const fs::path cars = game / "GAMEDATA" / "Simulation" / "AICarData";
    std::error_code error;
    fs::create_directories(cars, error);
    if (error) {
        std::cerr << "make_demo_game: cannot make " << Shown(cars) << ": " << error.message() << "\n";
        return 1;
    }
    bool ok = WriteFile(game / MarkerName, std::vector<char>(MarkerText, MarkerText + sizeof MarkerText - 1));
    // The demo cars' backups left by trying the demo out go, and so do the
    // temporary files of a run killed on it, so every run starts from the
    // same cars; nothing else is removed.
    for (const DemoCar& car : Cars) fs::remove(cars / BackupFileName(car.fileName), error);
    for (const auto& entry : fs::directory_iterator(cars, error))
        if (IsPrivateTemporaryName(entry.path().filename().string())) fs::remove(entry.path(), error);

    ok = WriteFile(game / "Porsche.exe", {}) && ok;
    std::uint32_t seed = 0x51AD;
    for (const DemoCar& car : Cars) {
        std::vector<char> bytes(car.size, '\0');
        std::string name = car.name;
        name.copy(bytes.data(), std::min<std::size_t>(name.size(), 30));
        for (std::size_t i = 30; i < bytes.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(seed >> 16);
        }
        ok = WriteFile(cars / car.fileName, bytes) && ok;
    }
    if (!ok) {
        std::cerr << "make_demo_game: cannot write the demo files in " << Shown(game) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A failure of the library (no memory, a path it cannot convert) is said
    // as the others are, never left to end the program unsaid.
    try {
        return MakeDemoGame(argc, argv);
    } catch (...) {
        std::cerr << "make_demo_game: " << ShownErrorText(EscapedFailureText(std::current_exception())) << '\n';
        return 1;
    }
}
