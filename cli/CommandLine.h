#pragma once
// What a call of quendrix-cli asks for, read from its arguments.

#include <string>
#include <vector>

#include "CarPatcher.h"

enum class Command { None, List, Update, Restore, Status, Games };

struct Call {
    Command command = Command::None;
    bool help = false;          // print the help of command (the general help for None)
    bool version = false;
    std::string game;           // the game folder or the executable's path, as typed
    PatchMode mode = PatchMode::None;
    bool all = false;
    std::vector<std::string> cars;  // car file names or row numbers, as typed
    std::string wrong;          // why the call is wrong; empty for a good call
};

Call ReadCall(const std::vector<std::string>& arguments);
