/*
 * Builds the error box's text for a failed elevated start from the system's error code and its
 * words, trimmed of trailing dots, spaces and line breaks.
 */
#include "ElevationSteps.h"

namespace Elevation {

std::string FailureText(unsigned long code, const std::string& systemWords)
{
    std::string words = systemWords;
    while (!words.empty() && (words.back() == '.' || words.back() == ' ' || words.back() == '\r' || words.back() == '\n'))
        words.pop_back();
    std::string text = "Quendrix could not be started as administrator (system error " + std::to_string(code);
    // With no words left, the text ends at the code, as in "(system error 5).".
    if (!words.empty()) text += ": " + words;
    return text + ").";
}

}  // namespace Elevation
