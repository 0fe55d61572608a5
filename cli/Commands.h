#pragma once
// Each command's record stands at the head of its own file; the reading of
// a call, the help, the usage lines and the bash completion are all made
// from the records. Results go to out one line per car, each failure to err
// as one line.

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"

constexpr int ExitDone = 0;
constexpr int ExitCarFailed = 1;
constexpr int ExitWrongCall = 2;

struct GameRun;

// What a command takes after its name, besides --help.
enum class Operands {
    None,
    Game,         // GAME
    GameAndCars,  // GAME [CAR...], every car where no CAR is named
    ChosenCars,   // GAME (CAR... | --all)
};

// Blocks that several help texts share, or that each system or the modes
// table words.
enum class Piece { Lines, ModeOptions, StateModes, RowFormat, Selection, Failures, ExitStatus, GamePlaces, GamesExample };

struct HelpPiece {
    Piece piece;
    const char* lines = nullptr;  // for Lines
};

inline HelpPiece HelpLines(const char* text) { return {Piece::Lines, text}; }

struct CommandRecord {
    Command command;
    const char* name;  // as typed
    Operands operands;
    bool takesMode;          // --mode MODE is then required
    const char* allRefused;  // why --all is wrong for it; nullptr where it takes --all (ChosenCars)
    // Called with GAME opened and scanned.
    void (*onGame)(const Call& call, GameRun& run, std::ostream& out, std::ostream& err);
    // For a command without GAME: the whole run, returning its exit status.
    int (*run)(const Call& call, std::ostream& out, std::ostream& err);
    std::vector<HelpPiece> help;  // after the usage line and a blank line
};

// Each command's file gives its record through a function, so that the table
// does not hang on the order in which the files' statics are made.
const CommandRecord& ListRecord();
const CommandRecord& StatusRecord();
const CommandRecord& UpdateRecord();
const CommandRecord& RestoreRecord();
const CommandRecord& GamesRecord();

// In the order the general help names them.
const std::vector<CommandRecord>& CommandRecords();
// nullptr for None.
const CommandRecord* RecordOf(Command command);

// The arguments after the program's name, in UTF-8.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
