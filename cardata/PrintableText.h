#pragma once
// Texts as they reach a terminal or a box. Names read from disk or typed hold
// whatever bytes a file name may, and must neither drive the terminal nor
// split a line; the car folder is shown as a user reads it.

#include <string>

// A text fit for one line of output: its UTF-8 characters as they are, but
// every control character (C0, DEL, C1) and every byte that is no part of a
// UTF-8 character shown as U+FFFD.
std::string PrintableText(const std::string& text);
// The same for a text of several lines, such as a box shows: each line
// printable, the line breaks kept.
std::string PrintableLines(const std::string& text);

// The car folder of a game folder as a user reads it: without the doubled
// separator at the join and without the closing one.
std::string ShownCarFolder(const std::string& gameFolder);
// The car folder below a game folder, as a user reads it: with this system's
// separators, without leading or trailing ones ("GAMEDATA/Simulation/AICarData").
std::string CarFolderText();
