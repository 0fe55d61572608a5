#include "Console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include "WindowsText.h"

const SystemTexts ThisSystem = {
    true,
    "  every fixed drive.\n",
    "  quendrix-cli list (quendrix-cli games | Select-Object -First 1)   (PowerShell)\n\n",
    "the fixed drives",
    "run it from a prompt started as administrator, or give this user the right to write the folder",
};

std::vector<std::string> CommandArguments(int argc, char** argv)
{
    // The arguments as typed, in UTF-16: the ANSI argv would turn a name
    // outside the ANSI code page into look-alikes or question marks.
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.push_back(WindowsText::Utf8(wide[i]));
        LocalFree(wide);
    } else {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    }
    return arguments;
}

// The names go out as UTF-8, which a Windows console shows as such only while
// its output code page says so; the user's code page is back at the end.
Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP())
{
    if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console()
{
    if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(previous_);
}
