#pragma once
// The three modes by every name they go by: the command line's word, the
// window's check box caption and the words of a car's state. One table, so
// that no two places can name a mode differently.

#include <cstddef>
#include <string>

#include "CarPatcher.h"

struct CarMode {
    PatchMode mode;
    const char* name;     // the --mode value, also the state's short text: "low"
    const char* caption;  // the check box caption, its spaces as the form has them
    const char* words;    // the mode in the state's words for the window: "low speed driving"
};

// In the order low, medium, sabotage.
extern const CarMode CarModes[3];
constexpr std::size_t CarModeCount = 3;

// The entry of a mode; nullptr for None.
const CarMode* CarModeOf(PatchMode mode);
// The entry whose name is exactly name; nullptr for none.
const CarMode* CarModeNamed(const std::string& name);
// The caption without the spaces that pad it on the form.
std::string TrimmedCaption(const CarMode& mode);
// The caption's words before its dash: "Low Speed Driving".
std::string ShortCaption(const CarMode& mode);
