#pragma once
// The one table of the modes, so that no two places can name or write a mode
// differently.

#include <cstddef>
#include <string>

#include "CarPatcher.h"

struct CarMode {
    PatchMode mode;
    const char* name;     // the --mode value, also the state's short text: "low"
    const char* caption;  // the check box caption, its spaces as the form has them
    const char* words;    // the mode in the state's words for the window: "low speed driving"
    PatchTable table;     // the byte it writes and where
};

// The order of the rows is that of the check boxes, of a state's modes and of
// the command line's words.
constexpr std::size_t CarModeCount = 3;
extern const CarMode CarModes[CarModeCount];

// nullptr for None.
const CarMode* CarModeOf(PatchMode mode);
// Letter case does not count, as in a CAR's name; nullptr for none.
const CarMode* CarModeNamed(const std::string& name);
std::string TrimmedCaption(const CarMode& mode);
// The caption's words before its dash: "Low Speed Driving".
std::string ShortCaption(const CarMode& mode);
