#pragma once
// What the car commands share: opening GAME, choosing cars, printing lines.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CarFailure.h"
#include "CommandLine.h"
#include "GameCars.h"

// The car folder stays locked for the whole run, so that no other run
// changes a car between the list and the work on it.
struct GameRun {
    GameCars session;
    bool failed = false;  // the exit status is then 1
    CarFailure scanStop;  // not yet told
    int refused = 0;      // the first change the folder refused; 0 for none
};

// -1 when the run goes on, else the exit status. A scan that stops at a car
// goes on; a restore reports the stop only if it did not bring that car back.
int OpenGame(const Call& call, GameRun& run, std::ostream& err);
void ReportScanStop(GameRun& run, std::ostream& err);

struct Chosen {
    std::optional<int> row;  // from 1; none for a car that is gone but has its backup
    std::string file;
};

// Each once, in the order named; a CAR that names no row fails the run. With
// --all, every row (for restore only those with a backup, and the cars in no
// row with theirs).
std::vector<Chosen> ChosenCars(const Call& call, GameRun& run, std::ostream& err);

// Whatever names it holds, one failure stays one line.
std::string FailureLine(const std::string& message);
// "quendrix-cli: CAR: TEXT".
void ReportFailure(std::ostream& err, const std::string& car, const std::string& message);
// look, where given, is the car as its steps left it; else it is looked at now.
void PrintCar(std::ostream& out, const GameRun& run, const Chosen& car, const CarLook* look = nullptr);
std::vector<std::string> FilesOf(const std::vector<Chosen>& cars);
void ReportDone(const std::vector<Chosen>& cars, const std::vector<CarFailure>& failures,
                const std::vector<CarLook>& looks, GameRun& run, std::ostream& out, std::ostream& err);
// The exit status, 1 when out could not be written. After a refused change
// says once what would let this user change the folder.
int Finish(const GameRun& run, std::ostream& out, std::ostream& err);
