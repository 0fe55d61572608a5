#pragma once
// The program's arguments as the system gives them, for the window and the
// command line alike: ProgramArgumentsPosix.cpp and ProgramArgumentsWin32.cpp.

#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8 (the bytes as given on
// POSIX). argv is what is left of them once a toolkit took its own options.
std::vector<std::string> ProgramArguments(int argc, char** argv);
