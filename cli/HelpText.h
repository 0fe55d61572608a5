#pragma once
// The help texts and usage lines, made from the commands' records.

#include <string>

#include "CommandLine.h"

// None gives every command's usage; no closing newline.
std::string UsageLine(Command command);
// None gives the general help.
std::string HelpText(Command command);
