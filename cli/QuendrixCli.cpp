// quendrix-cli: the car data work of the Quendrix window from a terminal.
// The commands are in the library; here the system's arguments and console
// become theirs.

#include <iostream>

#include "Commands.h"
#include "Console.h"
#include "ProgramArguments.h"

int main(int argc, char** argv)
{
    const Utf8Console console;
    return RunCommandLine(ProgramArguments(argc, argv), std::cout, std::cerr);
}
