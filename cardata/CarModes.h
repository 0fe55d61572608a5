#pragma once
// The three modes, each one row: every name it goes by (the command line's
// word, the window's check box caption, the words of a car's state) and the
// bytes it writes. The patcher, the state and the command line all read this
// table, so that no two places can name or write a mode differently.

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

// In the order low, medium, sabotage: the order of the check boxes, of the
// modes in a state and of the command line's words.
constexpr std::size_t CarModeCount = 3;
extern const CarMode CarModes[CarModeCount];

// The entry of a mode; nullptr for None.
const CarMode* CarModeOf(PatchMode mode);
// The entry whose name is name, letter case aside ("LOW" is low, as a CAR's
// letter case does not count either); nullptr for none.
const CarMode* CarModeNamed(const std::string& name);
// The caption without the spaces that pad it on the form.
std::string TrimmedCaption(const CarMode& mode);
// The caption's words before its dash: "Low Speed Driving".
std::string ShortCaption(const CarMode& mode);
