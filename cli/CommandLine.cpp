/*
 * Reads a command-line call into a Call, with the command name as the first argument rather than
 * the program's. ReadCall first settles --version, help and an unknown command, then looks for a
 * help option before "--", and only then hands the rest to ReadCommandArguments. That function
 * splits options from operands and checks them against the command's CommandRecord: how many
 * operands it takes and whether it takes --mode. The first problem found is kept in wrong and
 * stops the reading; a Call with an empty wrong is good.
 */
#include "CommandLine.h"

#include <cstddef>

#include "CarModes.h"
#include "Commands.h"
#include "NameLists.h"
#include "ProgramArguments.h"

namespace {

// "low, medium or sabotage".
std::string ModeChoices() { return Listed(ModeNames()); }

// Linear search of the command records; a name with no record gives None.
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

// What is wrong with the value; empty once call.mode is set.
std::string TakeMode(Call& call, const std::string& value)
{
    // A second --mode is refused even when it names the same mode.
    if (call.mode != PatchMode::None) return "--mode is given twice";
    if (const CarMode* entry = CarModeNamed(value)) {
        call.mode = entry->mode;
        return {};
    }
    return "unknown mode \"" + value + "\" (" + ModeChoices() + ")";
}

// Options may stand anywhere until "--".
void ReadCommandArguments(Call& call, const std::vector<std::string>& arguments)
{
    std::vector<std::string> operands;
    bool options = true;
    // Index 0 is the command name, already read by ReadCall.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" every argument is an operand, so a car named "--all" can still be given.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--all") {
            call.all = true;
        } else if (options && argument == "--mode") {
            if (i + 1 == arguments.size()) {
                call.wrong = "--mode needs a value: " + ModeChoices();
                return;
            }
            // The next argument is taken as the value whatever it looks like: "--mode --all"
            // reports unknown mode "--all".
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

    // call.command is not None here, since ReadCall returns early for an unknown command.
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
        // --version must stand alone.
        if (arguments.size() == 1) call.version = true;
        else call.wrong = "--version takes no arguments";
        return call;
    }
    if (IsHelpArgument(first) || first == "help") {
        call.help = true;
        // "help CMD" asks for one known command's help; an unknown name or any further argument
        // turns it into an error.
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
