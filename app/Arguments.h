#pragma once
// The window's arguments as the system gives them: ArgumentsPosix.cpp and
// ArgumentsWin32.cpp.

#include <string>
#include <vector>

// The arguments after the program's name that the toolkit left, in UTF-8
// (the bytes as given on POSIX).
std::vector<std::string> WindowArguments(int argc, char** argv);
