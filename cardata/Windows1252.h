#pragma once
// The game's texts are 8-bit characters of the Windows-1252 code page.

#include <string>

// UTF-8 for the screen; the five bytes the code page leaves undefined become
// U+FFFD.
std::string Windows1252ToUtf8(const std::string& text);
