#include "ProgramArguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // The bytes as given: file names are bytes here, whatever the locale.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

bool IsHelpArgument(const std::string& argument) { return argument == "--help" || argument == "-h"; }
