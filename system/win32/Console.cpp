#include "Console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

const SystemTexts ThisSystem = {
    "%s.",
    ", and ",
    71,
    "",
    "  quendrix-cli list (quendrix-cli games | Select-Object -First 1)   (PowerShell)\n\n",
    "the fixed drives and the installed programs' folders",
    "  quendrix-cli list \"C:\\Program Files (x86)\\EA GAMES\\Porsche\"\n",
};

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
