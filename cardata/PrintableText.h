#pragma once
// The one rule for any text that reaches a terminal or a box: names read from
// disk or typed hold whatever bytes a file name may, and must neither drive
// the terminal nor split a line.

#include <string>

// A text fit for one line of output: its UTF-8 characters as they are, but
// every control character (C0, DEL, C1) and every byte that is no part of a
// UTF-8 character shown as U+FFFD.
std::string PrintableText(const std::string& text);
// The same for a text of several lines, such as a box shows: each line
// printable, the line breaks kept.
std::string PrintableLines(const std::string& text);
