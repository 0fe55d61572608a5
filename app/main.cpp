// quendrix: asks for the game's Porsche.exe (or opens the GAME given),
// lists its opponent cars and patches or restores the one the user picks.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Application.h"
#include "ErrorBox.h"
#include "IoError.h"
#include "ProgramArguments.h"
#include "QuendrixIcon.h"
#include "QuendrixVersion.h"
#include "Unit1.h"

namespace {

const char HelpText[] =
    "usage: quendrix [--help | --version | GAME]\n"
    "\n"
    "Opens the Quendrix window. Choose the game's Porsche.exe in the dialog,\n"
    "pick an opponent car, tick a mode and press UPDATE THIS CAR; RESTORE ORIG.\n"
    "SETTINGS puts the car's original file back. quendrix-cli does the same\n"
    "from a terminal.\n"
    "\n"
    "GAME, the game folder or the path of Porsche.exe inside it, opens that\n"
    "game without the dialog; a GAME that does not exist is said in the error\n"
    "box and the window opens with an empty list. On Linux the dialog also\n"
    "offers the games found on this computer, those 'quendrix-cli games'\n"
    "prints.\n"
    "\n"
    "With no car selected (as at start), UPDATE THIS CAR and RESTORE ORIG.\n"
    "SETTINGS work on every car at once, after a question (\"No car is\n"
    "selected. Change all 6 cars to Low Speed Driving?\"). Where this user may\n"
    "not change the game's car folder, a second box after the error says so\n"
    "and what would let them (\"This user may not change the car folder\"); on\n"
    "Windows, where an administrator may, Quendrix offers to start again as one.\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n";

// What escaped the window's start or end, said in words, and the failure's
// exit status: no exception ends the program unsaid.
int Ended(const std::exception_ptr& escaped)
{
    platform::ShowEndingFailure("quendrix", "Quendrix", ShownErrorText(EscapedFailureText(escaped)));
    return 1;
}

int RunWindow(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they need no display.
    for (const std::string& argument : ProgramArguments(argc, argv)) {
        if (IsHelpArgument(argument)) return platform::ShowProgramText("Quendrix", HelpText) ? 0 : 1;
        if (argument == "--version")
            return platform::ShowProgramText("Quendrix", "quendrix " QUENDRIX_VERSION "\n") ? 0 : 1;
    }
    platform::TApplication application(
        argc, argv,
        "quendrix: no display was found to show the window on; quendrix-cli does the same work in a "
        "terminal (quendrix-cli --help)\n");
    // Caught while the toolkit still runs, so that its box can say it.
    try {
        // Read once the toolkit has taken its own options out of argv.
        const std::vector<std::string> arguments = ProgramArguments(argc, argv);
        if (arguments.size() > 1) {
            std::fputs("quendrix: one GAME at most\nusage: quendrix [--help | --version | GAME]\n", stderr);
            return 2;
        }
        if (!arguments.empty()) TForm1::StartGame = arguments[0];
        application.SetTitle("NFS:PU - Quendrix");
        application.SetIcon(QuendrixIconXpm);
        application.CreateForm(Form1);
        return application.Run();
    } catch (...) {
        return Ended(std::current_exception());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return RunWindow(argc, argv);
    } catch (...) {
        return Ended(std::current_exception());
    }
}
