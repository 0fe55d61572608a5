#include "ProgramArguments.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "WindowsText.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // From the UTF-16 command line: the ANSI argv would turn a name outside
    // the ANSI code page into look-alikes or question marks. No toolkit of
    // ours takes any.
    if (const wchar_t* line = GetCommandLineW()) return SplitWindowsCommandLine(WindowsText::Utf8(line));
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

bool IsHelpArgument(const std::string& argument)
{
    // Windows programs answer /? as well.
    return argument == "--help" || argument == "-h" || argument == "/?";
}
