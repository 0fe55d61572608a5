/*
 * Builds every help text and usage line from the command records, the mode table and this system's
 * texts. HelpText gives a usage line, a blank line and then the record's help pieces in order.
 * GeneralHelp stands in when no record matches. Fixed blocks are shared strings. ModeOptions,
 * StateModes and GamePlaces are built on each call from their tables, so they follow any change to
 * the modes or the search places.
 */
#include "HelpText.h"

#include <algorithm>
#include <cstddef>

#include "CarModes.h"
#include "Commands.h"
#include "Console.h"
#include "GameSearch.h"
#include "NameLists.h"

namespace {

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
    "          unreadable (TEXT)\"; \"is a backup (NAME)\" where the car file is\n"
    "          the backup NAME itself. Where per-user copies stand in for the\n"
    "          files, \" (per-user copy)\" or \" (per-user copy of the backup)\"\n"
    "          follows; where the other file of the pair has a backup of its\n"
    "          own, \" (per-user copy; the real file has a backup too)\",\n"
    "          \" (per-user copy of the backup; the real file has a backup too)\"\n"
    "          or \" (a per-user copy of a backup is there too)\".\n"
    "A control character in a field is printed as U+FFFD, so every car takes\n"
    "exactly one line. Nothing else goes to standard output.\n";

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

const std::vector<HelpPiece>& GeneralHelp()
{
    // Built once, on the first call; its pieces follow the general usage lines when HelpText gets
    // a command with no record.
    static const std::vector<HelpPiece> help = {
        HelpLines("Lists, updates and restores the opponent car files (*.ais) of\n"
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
        HelpLines("games exits with 0 when a game was found and 1 when none was.\n")};
    return help;
}

// "quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)".
std::string Usage(const CommandRecord& record)
{
    // Each part is added only where the record asks for it; list, with Operands::Game and no mode,
    // gives "quendrix-cli list GAME".
    std::string text = std::string("quendrix-cli ") + record.name;
    if (record.operands != Operands::None) text += " GAME";
    if (record.takesMode) text += " --mode " + Joined(ModeNames(), "|");
    if (record.operands == Operands::GameAndCars) text += " [CAR...]";
    if (record.operands == Operands::ChosenCars) text += " (CAR... | --all)";
    return text;
}

std::string GeneralUsage()
{
    std::string text = "usage: ";
    // Each usage line ends with a newline and seven spaces, so the next one lines up under the
    // text after "usage: ".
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
        // Pads the option to 19 columns so the captions line up, but always leaves at least one
        // space: "  --mode low" has 12 characters and gets 7 spaces, while a 20-character option
        // would get just one.
        option.resize(std::max<std::size_t>(option.size() + 1, 19), ' ');
        text += option + TrimmedCaption(mode) + "\n";
    }
    return text;
}

std::string StateModes()
{
    const std::vector<std::string> names = ModeNames();
    std::vector<std::string> without;
    for (const std::string& name : names) without.push_back(name + " without backup");
    // Needs at least two modes, since names[0] and names[1] make the example of joined modes.
    return "  " + Joined(names, ", ") + "\n"
                  "               the bytes of that mode stand in the car file; several\n"
                  "               are joined with +, as in " + names[0] + "+" + names[1] + "\n"
                  "  " + Joined(without, ", ") + "\n"
                  "               the same, in a car without a backup (changed by a tool\n"
                  "               that kept none): its next update keeps those bytes as\n"
                  "               its backup, so no restore brings the original back\n";
}

// Words filled into lines of at most width columns, each indented by two.
std::string Wrapped(const std::string& words, std::size_t width)
{
    std::string text, line;
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(start, end - start);
        start = end + 1;
        // Doubled spaces give empty words, which are skipped so no line gets extra blanks.
        if (word.empty()) continue;
        // The width counts the two-space indent. With width 6 and "a bb ccc", "  a bb" fills
        // exactly 6. Adding "ccc" would make 10, so "ccc" starts a new line. A word longer than
        // the width stands alone on its line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "  " : " ") + word;
    }
    // The last line is added only when it holds a word, so an empty or all-space input gives an
    // empty text.
    return line.empty() ? text : text + line + "\n";
}

// Where games searches, from the search's own list of places.
std::string GamePlaces()
{
    std::string sentence = ThisSystem.placesSentence;
    // The system's sentence must hold a %s. The place names go there before wrapping, joined as
    // "a, b or c" with the system's last join.
    sentence.replace(sentence.find("%s"), 2, Listed(GameSearchPlaceNames(), ThisSystem.lastPlaceJoin));
    return Wrapped(sentence, ThisSystem.placesWidth) + ThisSystem.placesAfter;
}

std::string PieceText(const HelpPiece& piece)
{
    switch (piece.piece) {
    // A Lines piece needs non-null lines, which the HelpLines helper supplies.
    case Piece::Lines: return piece.lines;
    case Piece::ModeOptions: return ModeOptions();
    case Piece::StateModes: return StateModes();
    case Piece::RowFormat: return RowFormat;
    case Piece::Selection: return Selection;
    case Piece::Failures: return Failures;
    case Piece::ExitStatus: return ExitStatus;
    case Piece::GamePlaces: return GamePlaces();
    case Piece::GamesExample: return ThisSystem.gamesExample;
    }
    // Reached only for a value outside the enumeration; it adds nothing to the help.
    return {};
}

}  // namespace

std::string UsageLine(Command command)
{
    const CommandRecord* record = RecordOf(command);
    if (record) return "usage: " + Usage(*record);
    // With no record, the line names the commands that take a GAME joined by |, then those that
    // take none, both in the records' order.
    const auto game = [](const CommandRecord& each) { return each.operands != Operands::None; };
    const auto none = [](const CommandRecord& each) { return each.operands == Operands::None; };
    return "usage: quendrix-cli " + Joined(CommandNames(game), "|") + " GAME ... | " +
           Joined(CommandNames(none), "|") + " (quendrix-cli --help tells more)";
}

std::string HelpText(Command command)
{
    const CommandRecord* record = RecordOf(command);
    // A command with a record gets its single usage line; otherwise the general usage lists every
    // command and the help forms.
    std::string text = (record ? "usage: " + Usage(*record) : GeneralUsage()) + "\n\n";
    for (const HelpPiece& piece : record ? record->help : GeneralHelp()) text += PieceText(piece);
    return text;
}
