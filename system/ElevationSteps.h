#pragma once
// The system's steps of starting Quendrix again as administrator (UAC; none
// on POSIX), and its words for what would let a user change a folder. When to
// offer it, and the question, are the window's.

#include <string>

namespace Elevation {

// What keeps this user from changing a folder's files (the bar). A read-only
// file system keeps every user out, so it is told before the rights.
enum class Bar { None, Rights, ReadOnlyVolume };
// Who reads the words: the command line, after "quendrix-cli: ", or the window.
enum class Reader { CommandLine, Window };
enum class Outcome { Started, Cancelled, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    std::string failure;  // for Failed: what the error box says
};
// The error box's text for a failed start; systemWords may be empty.
std::string FailureText(unsigned long code, const std::string& systemWords);

bool SystemElevates();
// By its token's elevation.
bool IsElevated();
// In this system's words, after "...may not change the car folder "F": ".
std::string Remedy(Bar bar, Reader reader);
// parameters: the command line after the program's name. Returns once it
// started, was cancelled or failed.
Result Elevate(const std::string& program, const std::string& parameters);
std::string ThisProgram();

}  // namespace Elevation
