#pragma once
// The one letter-case rule of car, backup, folder and executable names, as
// Windows applies it to the names the game uses: the ASCII letters A to Z
// match a to z; every other byte matches itself only.

#include <string>

char FoldedLetter(char c) noexcept;
// The name with A to Z as a to z: equal for names that match.
std::string FoldedName(const std::string& name);
bool SameIgnoringCase(const std::string& a, const std::string& b) noexcept;
bool StartsIgnoringCase(const std::string& text, const std::string& start) noexcept;
bool EndsIgnoringCase(const std::string& text, const std::string& end) noexcept;
int CompareIgnoringCase(const std::string& a, const std::string& b) noexcept;
