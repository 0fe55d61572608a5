#pragma once
// Names read from disk or typed may hold any bytes; shown, they must neither
// drive the terminal nor split a line.

#include <string>

// Every control character (C0, DEL, C1) and every byte outside a valid
// UTF-8 character becomes U+FFFD.
std::string PrintableText(const std::string& text);
// The same, keeping the line breaks.
std::string PrintableLines(const std::string& text);

// Without the doubled separator at the join and without the closing one.
std::string ShownCarFolder(const std::string& gameFolder);
// "GAMEDATA/Simulation/AICarData", with this system's separators.
std::string CarFolderText();
