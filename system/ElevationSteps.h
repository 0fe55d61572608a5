#pragma once
// The system's steps of starting Quendrix again as administrator, and its
// words for what would let a user change a folder: posix/Elevation.cpp (no
// system of ours elevates there), win32/Elevation.cpp (UAC). The words for a
// folder this user may not change are the car folder's (FolderBar.h); when to
// offer the start, and the question, are the window's.

#include <string>

namespace Elevation {

// What keeps this user from changing a folder's files: nothing, the folder's
// rights, or a read-only file system, which keeps every user out and so is
// told before the rights.
enum class Bar { None, Rights, ReadOnlyVolume };
// Who reads the words: the command line, after "quendrix-cli: ", or the window.
enum class Reader { CommandLine, Window };
enum class Outcome { Started, Cancelled, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    std::string failure;  // for Failed: what the error box says
};
// The error box's text for a start that failed with the system's code and
// its words (may be empty).
std::string FailureText(unsigned long code, const std::string& systemWords);

// True on a system that elevates (Windows).
bool SystemElevates();
// Whether this process runs as administrator (its token's elevation).
bool IsElevated();
// What would let this user change a folder that the bar keeps from them,
// in this system's words, after "...may not change the car folder "F": ".
std::string Remedy(Bar bar, Reader reader);
// Starts program as administrator with parameters as its command line after
// the program's name, and returns once it started, was cancelled or failed.
Result Elevate(const std::string& program, const std::string& parameters);
// This program's own path (in UTF-8).
std::string ThisProgram();

}  // namespace Elevation
