#include "ProgramArguments.h"

#include <cstddef>

std::vector<std::string> SplitWindowsCommandLine(const std::string& line)
{
    std::size_t i = 0;
    // The program's name: up to a blank, or between quotes, backslashes as they are.
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i)
        if (line[i] == '"') quoted = !quoted;

    std::vector<std::string> arguments;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return arguments;
        std::string argument;
        quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // An even run is halved, as the run-time does; an odd one is
                // the end of a folder's path typed as cmd users type it.
                argument.append(backslashes % 2 == 0 ? backslashes / 2 : backslashes, '\\');
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';  // "" within quotes: one quote, as the run-time has it
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) argument += line[i++];
            }
        }
        arguments.push_back(argument);
    }
}
