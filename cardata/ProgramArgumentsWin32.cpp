#include "ProgramArguments.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include "WindowsText.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // In UTF-16: the ANSI argv would turn a name outside the ANSI code page
    // into look-alikes or question marks. No toolkit of ours takes any.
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
