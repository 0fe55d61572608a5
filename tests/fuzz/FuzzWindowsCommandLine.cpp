// The Windows command-line splitter: any line splits without a fault, and
// arguments of any bytes, quoted as a program would pass them on (a quote
// doubled inside quotes, a run of backslashes before a quote written so
// that it comes back whole), come back exactly, after a program name that
// may be quoted itself.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzedGame.h"
#include "ProgramArguments.h"

namespace {

using namespace fuzzing;

// Backslashes before a quote: an even run is halved, an odd one kept.
std::string BackslashesBeforeQuote(std::size_t count)
{
    return std::string(count % 2 == 0 ? 2 * count : count, '\\');
}

std::string Quoted(const std::string& argument)
{
    std::string line = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line += BackslashesBeforeQuote(backslashes) + "\"\"";
        } else {
            line += std::string(backslashes, '\\') + c;
        }
        backslashes = 0;
    }
    return line + BackslashesBeforeQuote(backslashes) + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string raw(reinterpret_cast<const char*>(data), size);
    std::size_t characters = 0;
    for (const std::string& argument : SplitWindowsCommandLine(raw)) characters += argument.size();
    if (characters > raw.size()) Broken("the arguments are made of the line's characters", raw);

    Input in(data, size);
    const bool quotedProgram = in.Byte() & 1;
    std::string line = quotedProgram ? "\"C:\\Program Files\\Quendrix\\quendrix-cli.exe\"" : "quendrix-cli.exe";
    std::vector<std::string> arguments(in.Below(6));
    for (std::string& argument : arguments) {
        argument = in.Take(in.Below(12));
        // Bare where it can be: no blank, no quote, not empty.
        const bool bare = !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos && in.Byte() & 1;
        line += std::string(1 + in.Below(2), in.Byte() & 1 ? ' ' : '\t');
        line += bare ? argument : Quoted(argument);
    }
    if (SplitWindowsCommandLine(line) != arguments)
        Broken("quoted arguments come back exactly", line);
    return 0;
}
