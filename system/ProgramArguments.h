#pragma once
// The program's arguments as the system gives them, for the window and the
// command line alike.

#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8 (the bytes as given on
// POSIX). argv is what is left of them once a toolkit took its own options.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A Windows command line (in UTF-8) split into its arguments after the
// program's name, as the C run-time splits it but for one case: backslashes
// before a quote are all kept and the quote opens or closes, where the
// run-time would keep half of them and take the quote for a character.
// cmd hands "C:\Games\Porsche\" over as it is typed, and no file name, nor
// any option of ours, holds a quote.
std::vector<std::string> SplitWindowsCommandLine(const std::string& line);

// --help and -h, and on Windows /?.
bool IsHelpArgument(const std::string& argument);
