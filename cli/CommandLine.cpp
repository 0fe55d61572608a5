#include "CommandLine.h"

#include <algorithm>
#include <cstddef>

#include "CarModes.h"
#include "Commands.h"
#include "Console.h"
#include "ProgramArguments.h"

namespace {

// "a, b or c".
std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

std::string Joined(const std::vector<std::string>& names, const char* between)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : between) + name;
    return text;
}

std::vector<std::string> ModeNames()
{
    std::vector<std::string> names;
    for (const CarMode& mode : CarModes) names.push_back(mode.name);
    return names;
}

// The names of the commands whose record passes the test, in the records' order.
template <class Test> std::vector<std::string> CommandNames(Test test)
{
    std::vector<std::string> names;
    for (const CommandRecord& record : CommandRecords())
        if (test(record)) names.push_back(record.name);
    return names;
}

// The names of the modes as --mode takes them: "low, medium or sabotage".
std::string ModeChoices() { return Listed(ModeNames()); }

Command CommandNamed(const std::string& name)
{
    for (const CommandRecord& record : CommandRecords())
        if (name == record.name) return record.command;
    return Command::None;
}

// "--mode is for update only".
std::string ModeRefused()
{
    return "--mode is for " + Listed(CommandNames([](const CommandRecord& r) { return r.takesMode; })) + " only";
}

// Sets call.mode from a value of --mode; the text of what is wrong otherwise.
std::string TakeMode(Call& call, const std::string& value)
{
    if (call.mode != PatchMode::None) return "--mode is given twice";
    if (const CarMode* entry = CarModeNamed(value)) {
        call.mode = entry->mode;
        return {};
    }
    return "unknown mode \"" + value + "\" (" + ModeChoices() + ")";
}

// Reads the arguments after the command: options anywhere, "--" ending them.
void ReadCommandArguments(Call& call, const std::vector<std::string>& arguments)
{
    std::vector<std::string> operands;
    bool options = true;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--all") {
            call.all = true;
        } else if (options && argument == "--mode") {
            if (i + 1 == arguments.size()) {
                call.wrong = "--mode needs a value: " + ModeChoices();
                return;
            }
            call.wrong = TakeMode(call, arguments[++i]);
            if (!call.wrong.empty()) return;
        } else if (options && argument.rfind("--mode=", 0) == 0) {
            call.wrong = TakeMode(call, argument.substr(7));
            if (!call.wrong.empty()) return;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            call.wrong = "unknown option \"" + argument + "\"";
            return;
        } else {
            operands.push_back(argument);
        }
    }

    const CommandRecord& record = *RecordOf(call.command);
    if (record.operands == Operands::None) {
        if (call.all) call.wrong = record.allRefused;
        else if (call.mode != PatchMode::None) call.wrong = ModeRefused();
        else if (!operands.empty()) call.wrong = "unexpected argument \"" + operands.front() + "\"";
        return;
    }
    if (operands.empty()) {
        call.wrong = "GAME is missing";
        return;
    }
    call.game = operands.front();
    if (call.game.empty()) {
        call.wrong = "GAME is empty";
        return;
    }
    call.cars.assign(operands.begin() + 1, operands.end());

    if (record.takesMode && call.mode == PatchMode::None) {
        call.wrong = "--mode is missing";
    } else if (!record.takesMode && call.mode != PatchMode::None) {
        call.wrong = ModeRefused();
    } else if (record.operands == Operands::GameAndCars) {
        if (call.all) call.wrong = record.allRefused;
        for (const std::string& car : call.cars)
            if (car.empty()) call.wrong = "a CAR is empty";
        // No CAR named: every car.
        call.all = call.cars.empty() && call.wrong.empty();
    } else if (record.operands == Operands::Game) {
        if (call.all) call.wrong = record.allRefused;
        else if (!call.cars.empty()) call.wrong = "unexpected argument \"" + call.cars.front() + "\"";
    } else if (call.all && !call.cars.empty()) {
        call.wrong = "name cars or give --all, not both";
    } else if (!call.all && call.cars.empty()) {
        call.wrong = "no CAR given (name cars, or give --all)";
    } else {
        for (const std::string& car : call.cars)
            if (car.empty()) call.wrong = "a CAR is empty";
    }
}

}  // namespace

Call ReadCall(const std::vector<std::string>& arguments)
{
    Call call;
    if (arguments.empty()) {
        call.wrong = "no command given";
        return call;
    }
    const std::string& first = arguments.front();
    if (first == "--version") {
        if (arguments.size() == 1) call.version = true;
        else call.wrong = "--version takes no arguments";
        return call;
    }
    if (IsHelpArgument(first) || first == "help") {
        call.help = true;
        if (first == "help" && arguments.size() > 1) {
            call.command = CommandNamed(arguments[1]);
            if (call.command == Command::None || arguments.size() > 2) {
                call.help = false;
                call.wrong = "help takes one command: " +
                             Listed(CommandNames([](const CommandRecord&) { return true; }));
            }
        }
        return call;
    }
    call.command = CommandNamed(first);
    if (call.command == Command::None) {
        call.wrong = "unknown command \"" + first + "\"";
        return call;
    }
    // Help wins over everything else, so that a half-written call can ask for it.
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (IsHelpArgument(arguments[i])) {
            call.help = true;
            return call;
        }
    }
    ReadCommandArguments(call, arguments);
    return call;
}

namespace {

HelpPiece Lines(const char* text) { return {Piece::Lines, text}; }

const char* const RowFormat =
    "Each car is printed as one line of four fields separated by tabs:\n"
    "  ROW     its row number, from 1, in the order of the window's list\n"
    "  FILE    its car file name\n"
    "  NAME    its name as the game shows it (the name field up to its first\n"
    "          zero byte), in UTF-8\n"
    "  BACKUP  \"yes\" when the car has a backup, that is, it was changed since\n"
    "          its last restore; \"no\" when not; otherwise what stands at the\n"
    "          backup name instead: \"backup too short\", \"backup is not a plain\n"
    "          file\", \"two backups differ in letter case only\" or \"backup\n"
    "          unreadable (TEXT)\". Where per-user copies stand in for the\n"
    "          files, \" (per-user copy)\" or \" (per-user copy of the backup)\"\n"
    "          follows; where the other file of the pair has a backup of its\n"
    "          own, \" (per-user copy; the real file has a backup too)\",\n"
    "          \" (per-user copy of the backup; the real file has a backup too)\"\n"
    "          or \" (a per-user copy of a backup is there too)\".\n"
    "A control character in a field is printed as U+FFFD, so every car takes\n"
    "exactly one line. Nothing else goes to standard output.\n";

// The exit status of the car commands, in the words the manual uses.
const char* const ExitStatus =
    "Exit status: 0 when everything was done, 1 when some car failed or\n"
    "another run held the car folder for too long, 2 for a wrong call, a GAME\n"
    "that does not exist or a GAME without a car folder.\n";

const char* const Failures =
    "A car that fails is named on standard error with the reason, as the\n"
    "window's error box gives it (\"quendrix-cli: FILE: TEXT\"), and the other\n"
    "cars are still done.\n";

const char* const Selection =
    "CAR is a car file name, with or without its .ais (letter case does not\n"
    "count), or a row number of 'quendrix-cli list GAME'; a name that matches\n"
    "no car is told with the nearest names, a number that names no row with\n"
    "the rows there are. Each car is done once, in the order named.\n"
    "A car file the list cannot read ends the list there, as in the window,\n"
    "so only the cars before it can be chosen.\n";

// The general help, after its usage lines.
const std::vector<HelpPiece>& GeneralHelp()
{
    static const std::vector<HelpPiece> help = {
        Lines("Lists, updates and restores the opponent car files (*.ais) of\n"
              "NFS: Porsche Unleashed, with the same backups as the Quendrix window;\n"
              "tells how each car was changed, and finds the game on this computer.\n\n"
              "GAME is the game folder, or the path of Porsche.exe inside it; its car\n"
              "files lie in GAMEDATA/Simulation/AICarData (a GAME that names one of\n"
              "these folders is taken for the game folder above it). CAR is a car\n"
              "file name, with or without its .ais (letter case does not count), or\n"
              "a row number of the list, from 1.\n\n"
              "Results go to standard output, one line per car (per game for games);\n"
              "errors go to standard error.\n"),
        {Piece::ExitStatus},
        Lines("games exits with 0 when a game was found and 1 when none was.\n")};
    return help;
}

}  // namespace

const std::vector<CommandRecord>& CommandRecords()
{
    static const std::vector<CommandRecord> records = {
        {Command::List, "list", Operands::Game, false, "--all is not for list, which shows every car", ListCommand,
         nullptr,
         {Lines("Lists the opponent cars of the game.\n\n"), {Piece::RowFormat},
          Lines("\nA car file that cannot be read (shorter than 30 bytes, read-only, or a\n"
                "folder) ends the list there, as in the window: the cars before it are\n"
                "printed, the error goes to standard error, and the exit status is 1.\n"),
          {Piece::ExitStatus}}},
        {Command::Status, "status", Operands::GameAndCars, false,
         "--all is not for status, which shows every car when no CAR is named", StatusCommand, nullptr,
         {Lines("Tells for each car how its car file differs from its backup:\n"
                "  original     it has no backup: not changed since its last restore\n"
                "  unchanged    it has a backup, equal to the car file\n"),
          {Piece::StateModes},
          Lines("  other        bytes that no mode explains differ from the backup\n"
                "               (alone, or as +other after the modes)\n"
                "  backup unreadable (TEXT), car unreadable (TEXT)\n"
                "               the file could not be read, for the reason given\n"
                "  backup too short\n"
                "               the file at the backup name is shorter than a car's\n"
                "               name field, so it cannot be the car's backup\n"
                "  backup is not a plain file\n"
                "               a folder, a link, a pipe or a device stands at the\n"
                "               backup name\n"
                "  two backups differ in letter case only\n"
                "               either could be the car's backup, so neither is taken\n"
                "Where per-user copies stand in for the files, a note follows the\n"
                "state as in 'list'.\n\n"
                "Without CAR, every car in the list is shown. Nothing is written.\n\n"),
          {Piece::Selection},
          Lines("\nEach car is printed as one line of four fields separated by tabs:\n"
                "ROW, FILE and NAME as 'list' prints them, then STATE as above.\n"
                "A car whose file or backup cannot be read, or whose backup name holds\n"
                "no backup, is also named on standard error; the other cars are still\n"
                "shown, and the exit status is 1.\n"
                "Exit status otherwise as for the other commands: 0 when every car was\n"
                "shown, 2 for a wrong call, a GAME that does not exist or a GAME without\n"
                "a car folder.\n")}},
        {Command::Update, "update", Operands::ChosenCars, true, nullptr, UpdateCommand, nullptr,
         {Lines("Changes each car as \"UPDATE THIS CAR\" does in the window (the mode's\n"
                "letter case does not count):\n"),
          {Piece::ModeOptions},
          Lines("  --all            every car in the list\n\n"
                "Before its first change, a car file is copied to its backup: the same\n"
                "name with OLD in place of its last three characters. A file already\n"
                "at that name is the backup and is never replaced, and without a\n"
                "complete backup the car is not changed; what cannot be a backup (a\n"
                "folder, a link, a pipe, a file shorter than 30 bytes) is named and\n"
                "the car is left alone. Updates add up: each writes into the car\n"
                "file as it is now; 'restore' brings the original back.\n\n"),
          {Piece::Selection}, Lines("\nEach car done is printed as the list prints it.\n"), {Piece::RowFormat},
          Lines("\n"), {Piece::Failures}, {Piece::ExitStatus}}},
        {Command::Restore, "restore", Operands::ChosenCars, false, nullptr, RestoreCommand, nullptr,
         {Lines("Puts each car's backup back over its car file and then deletes the\n"
                "backup, as \"RESTORE ORIG. SETTINGS\" does in the window. The car file\n"
                "then equals the backup in content, length and last-write time. A\n"
                "backup that cannot be copied back in full is kept. With --all, every\n"
                "car in the list that has a backup is restored (where none has one,\n"
                "standard error says so); a car without one named by itself fails,\n"
                "carrera.ais with \"No backup to restore: carrera.OLD does not exist.\"\n"
                "(the window says \"File not found.\").\n"
                "A car whose file is gone comes back from its backup, named by its\n"
                "file name or with --all; its line has \"-\" for ROW.\n\n"),
          {Piece::Selection}, Lines("\nEach car done is printed as the list prints it.\n"), {Piece::RowFormat},
          Lines("\n"), {Piece::Failures}, {Piece::ExitStatus}}},
        {Command::Games, "games", Operands::None, false, "games takes no --all", nullptr, GamesCommand,
         {Lines("Prints the game folders found on this computer, one a line: the folders\n"
                "holding Porsche.exe (any letter case) up to four folders below the\n"
                "Program Files, Games and GOG Games folders of\n"),
          {Piece::GamePlaces},
          Lines("No car file is read. Folders that may not be read are passed by, and\n"
                "the search stops after a set number of folders (about half a second)\n"
                "or two seconds at most on a slow disk, saying so on standard error.\n"
                "When it finds nothing, name the game folder yourself. Each line is a\n"
                "GAME for the other commands:\n"),
          {Piece::GamesExample}, Lines("Exit status: 0 when a game was found, 1 when none was, 2 for a wrong call.\n")}},
    };
    return records;
}

const CommandRecord* RecordOf(Command command)
{
    for (const CommandRecord& record : CommandRecords())
        if (record.command == command) return &record;
    return nullptr;
}

namespace {

// "quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)".
std::string Usage(const CommandRecord& record)
{
    std::string text = std::string("quendrix-cli ") + record.name;
    if (record.operands != Operands::None) text += " GAME";
    if (record.takesMode) text += " --mode " + Joined(ModeNames(), "|");
    if (record.operands == Operands::GameAndCars) text += " [CAR...]";
    if (record.operands == Operands::ChosenCars) text += " (CAR... | --all)";
    return text;
}

// The usage lines of the general help: every command, then the helps and the version.
std::string GeneralUsage()
{
    std::string text = "usage: ";
    for (const CommandRecord& record : CommandRecords()) text += Usage(record) + "\n       ";
    return text + "quendrix-cli COMMAND --help\n"
                  "       quendrix-cli help [COMMAND]\n"
                  "       quendrix-cli --help\n"
                  "       quendrix-cli --version";
}

// "  --mode low       Low Speed Driving - max. 100Km/h*", one line a mode.
std::string ModeOptions()
{
    std::string text;
    for (const CarMode& mode : CarModes) {
        std::string option = std::string("  --mode ") + mode.name;
        option.resize(std::max<std::size_t>(option.size() + 1, 19), ' ');
        text += option + TrimmedCaption(mode) + "\n";
    }
    return text;
}

// The modes as status words them, with how several are joined.
std::string StateModes()
{
    const std::vector<std::string> names = ModeNames();
    return "  " + Joined(names, ", ") + "\n"
                  "               the bytes of that mode stand in the car file; several\n"
                  "               are joined with +, as in " + names[0] + "+" + names[1] + "\n";
}

std::string PieceText(const HelpPiece& piece)
{
    switch (piece.piece) {
    case Piece::Lines: return piece.lines;
    case Piece::ModeOptions: return ModeOptions();
    case Piece::StateModes: return StateModes();
    case Piece::RowFormat: return RowFormat;
    case Piece::Selection: return Selection;
    case Piece::Failures: return Failures;
    case Piece::ExitStatus: return ExitStatus;
    case Piece::GamePlaces: return ThisSystem.gamePlaces;
    case Piece::GamesExample: return ThisSystem.gamesExample;
    }
    return {};
}

}  // namespace

std::string UsageLine(Command command)
{
    const CommandRecord* record = RecordOf(command);
    if (record) return "usage: " + Usage(*record);
    const auto game = [](const CommandRecord& each) { return each.operands != Operands::None; };
    const auto none = [](const CommandRecord& each) { return each.operands == Operands::None; };
    return "usage: quendrix-cli " + Joined(CommandNames(game), "|") + " GAME ... | " +
           Joined(CommandNames(none), "|") + " (quendrix-cli --help tells more)";
}

std::string HelpText(Command command)
{
    const CommandRecord* record = RecordOf(command);
    std::string text = (record ? "usage: " + Usage(*record) : GeneralUsage()) + "\n\n";
    for (const HelpPiece& piece : record ? record->help : GeneralHelp()) text += PieceText(piece);
    return text;
}
