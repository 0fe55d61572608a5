#pragma once
// The help texts and usage lines, made from the commands' records.

#include <string>

#include "CommandLine.h"

// Every command's for None; without newline.
std::string UsageLine(Command command);
// The general help for None.
std::string HelpText(Command command);
