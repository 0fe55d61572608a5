// quendrix-cli's entry: the commands live in the library; here only the
// system's arguments and console are handed to them.

#include <exception>
#include <iostream>

#include "Commands.h"
#include "Console.h"
#include "IoError.h"
#include "ProgramArguments.h"

int main(int argc, char** argv)
{
    // The commands catch their own failures; this is for the console and the
    // arguments around them, so that nothing ends the program unsaid.
    try {
        const Utf8Console console;
        return RunCommandLine(ProgramArguments(argc, argv), std::cout, std::cerr);
    } catch (...) {
        std::cerr << "quendrix-cli: " << ShownErrorText(EscapedFailureText(std::current_exception())) << '\n';
        return ExitCarFailed;
    }
}
