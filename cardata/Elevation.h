#pragma once
// Starting Quendrix again as administrator when Windows keeps the car folder
// from this user: the rule for when to offer it, the question, and the
// system's part behind one header (ElevationPosix.cpp: no elevation there;
// ElevationWin32.cpp: UAC). The system's steps can be replaced, so that
// tests decide what "elevated" is and what an elevation does (under Wine
// every process counts as elevated).

#include <functional>
#include <string>

namespace Elevation {

// What the decision looks at, for one failed scan, update or restore.
struct Facts {
    bool accessDenied = false;    // the failure was a denied access
    bool systemElevates = false;  // this system can start a program as administrator
    bool elevated = false;        // this process runs as administrator already
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;  // the folder's rights deny this user (DeniesWriting)
};

// Offer only for a denied access, where the system elevates and this process
// is not elevated yet, and only for a folder that Windows protects (below a
// protected root, or one whose rights deny this user): elsewhere an
// administrator would meet the same refusal (a read-only car, say).
bool Offers(const Facts& facts);

// How the car folder stands for this user.
struct FolderFacts {
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;
};

// Offers for a failure (its text) on carFolder (as CarFolder gives it), the
// facts gathered through the steps below; none is gathered for a failure
// other than a denied access.
bool OffersFor(const std::string& failure, const std::string& carFolder);

// The question asked before starting again; folder as the user reads it.
std::string Question(const std::string& folder);

// One argument quoted so that CommandLineToArgvW (and the C run-time) reads
// it back as it is: spaces, quotes, backslashes before a quote or at the end.
std::string QuotedArgument(const std::string& argument);

enum class Outcome { Started, Cancelled, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    std::string failure;  // for Failed: what the error box says
};
// The error box's text for a start that failed with the system's code and
// its words (may be empty).
std::string FailureText(unsigned long code, const std::string& systemWords);

// The system's steps, each replaceable.
// True on a system that elevates (Windows).
bool SystemElevates();
// Whether this process runs as administrator (its token's elevation).
bool IsElevated();
// The car folder's standing: below ProtectedRoots(), DeniesWriting.
FolderFacts FolderFactsOf(const std::string& carFolder);
// Starts program as administrator with parameters as its command line after
// the program's name, and returns once it started, was cancelled or failed.
Result Elevate(const std::string& program, const std::string& parameters);
// This program's own path (in UTF-8).
std::string ThisProgram();

// Starts this program again as administrator with game (a full path) as its
// one argument, through the steps as they are set.
Result StartAgainAsAdministrator(const std::string& game);

// Replacements for the tests; an empty one puts the system's step back. Each
// gives back the one it replaced.
using ElevatedCheck = std::function<bool()>;
ElevatedCheck SetElevatedCheck(ElevatedCheck check);
using FolderRule = std::function<FolderFacts(const std::string& carFolder)>;
FolderRule SetFolderRule(FolderRule rule);
using Elevator = std::function<Result(const std::string& program, const std::string& parameters)>;
Elevator SetElevator(Elevator elevator);

}  // namespace Elevation
