#pragma once
// What a screen reader calls a control whose caption is padded with spaces
// for the eye: the caption without them. The caption itself stays as drawn.

#include <string>

namespace platform {

std::string AccessibleNameOfCaption(const std::string& caption);

}  // namespace platform
