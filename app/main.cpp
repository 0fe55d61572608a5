// quendrix: asks for the game's Porsche.exe, lists its opponent cars and
// patches or restores the one the user picks.

#include <cstdio>
#include <cstring>

#include "Application.h"
#include "QuendrixIcon.h"
#include "QuendrixVersion.h"
#include "Unit1.h"

namespace {

const char HelpText[] =
    "usage: quendrix [--help | --version]\n"
    "\n"
    "Opens the Quendrix window. Choose the game's Porsche.exe in the dialog,\n"
    "pick an opponent car, tick a mode and press UPDATE THIS CAR; RESTORE ORIG.\n"
    "SETTINGS puts the car's original file back. quendrix-cli does the same\n"
    "from a terminal.\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n";

}  // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("quendrix " QUENDRIX_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    application.CreateForm(Form1);
    return application.Run();
}
