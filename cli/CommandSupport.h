#pragma once
// What the car commands share: the car session opened on GAME, the chosen
// cars, and the lines they print.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CarFailure.h"
#include "CommandLine.h"
#include "GameCars.h"

// The car session of GAME, with its car folder held for the whole run, so
// that no other run changes a car between the list and the work on it, and
// scanned as the window scans at start-up.
struct GameRun {
    GameCars session;
    bool failed = false;  // some car failed: the exit status is then 1
    CarFailure scanStop;  // why the scan stopped at a car, not yet told
    int refused = 0;      // the code of the first change the folder refused; 0 for none
};

// Opens and scans the session of call.game. -1 when the run goes on, else
// the exit status; a scan that stops at a car is reported and goes on (for a
// restore, only where the restore did not bring that car back: ReportScanStop).
int OpenGame(const Call& call, GameRun& run, std::ostream& err);
// Tells why the scan stopped, where it did and has not been told yet, and
// fails the run.
void ReportScanStop(GameRun& run, std::ostream& err);

// A car to work on.
struct Chosen {
    std::optional<int> row;  // from 1; none for a car that is gone but has its backup
    std::string file;
};

// The cars the call names, each once, in the order named; a CAR that names
// no row is reported and fails the run. With --all, every row (for restore
// only those with a backup, and the cars in no row with theirs).
std::vector<Chosen> ChosenCars(const Call& call, GameRun& run, std::ostream& err);

// A failure's text as standard error shows it: printable (PrintableText),
// whatever names it holds, so one failure is one line, with its full stop.
std::string FailureLine(const std::string& message);
// "quendrix-cli: CAR: TEXT", the car's name printable too.
void ReportFailure(std::ostream& err, const std::string& car, const std::string& message);
// The list's line of a row, or of a car in no row (restored from its backup);
// its backup column from look where given, as the car's steps left it, else
// from a look now.
void PrintCar(std::ostream& out, const GameRun& run, const Chosen& car, const CarLook* look = nullptr);
std::vector<std::string> FilesOf(const std::vector<Chosen>& cars);
// Each car done printed as the list prints it (from its look, looks[i]),
// each failure (failures[i], none for a car done) named on err.
void ReportDone(const std::vector<Chosen>& cars, const std::vector<CarFailure>& failures,
                const std::vector<CarLook>& looks, GameRun& run, std::ostream& out, std::ostream& err);
// Flushes out; the exit status of the run, 1 when out could not be written.
// After a car whose change the car folder refused where this user may not
// change that folder, names it once and says what to do.
int Finish(const GameRun& run, std::ostream& out, std::ostream& err);
