#pragma once
// Starting Quendrix again as administrator when Windows keeps the car folder
// from this user, which only the window offers: the rule for when to offer
// it, the question, and the start. The folder's standing is the car folder's
// (FolderBar.h), the system's steps are behind ElevationSteps.h; some can be
// replaced, so that tests decide what "elevated" is and what an elevation
// does (under Wine every process counts as elevated).

#include <functional>
#include <string>

#include "ElevationSteps.h"

namespace Elevation {

// What the decision looks at, for one failed scan, update or restore.
struct Facts {
    bool accessDenied = false;    // the failure was a denied access
    bool systemElevates = false;  // this system can start a program as administrator
    bool elevated = false;        // this process runs as administrator already
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;  // the folder's rights deny this user (DeniesWriting)
    bool readOnlyVolume = false;     // it lies on a read-only file system (OnReadOnlyVolume)
};

// Offer only for a denied access, where the system elevates and this process
// is not elevated yet, and only for a folder that Windows protects (below a
// protected root, or one whose rights deny this user): elsewhere an
// administrator would meet the same refusal (a read-only car, say, or a
// read-only file system).
bool Offers(const Facts& facts);

// Offers for a failure (its code) on carFolder (as CarFolder gives it), the
// facts gathered through the steps as set (the folder's through
// FolderFactsAsSet); none is gathered for a failure other than a denied
// access.
bool OffersFor(int failureCode, const std::string& carFolder);

// The question asked before starting again; folder as the user reads it.
std::string Question(const std::string& folder);

// One argument quoted so that CommandLineToArgvW (and the C run-time) reads
// it back as it is: spaces, quotes, backslashes before a quote or at the end.
std::string QuotedArgument(const std::string& argument);

// Starts this program again as administrator with game (a full path) as its
// one argument, through the steps as they are set.
Result StartAgainAsAdministrator(const std::string& game);

// Replacements for the tests; an empty one puts the system's step back. Each
// gives back the one it replaced.
using ElevatedCheck = std::function<bool()>;
ElevatedCheck SetElevatedCheck(ElevatedCheck check);
using Elevator = std::function<Result(const std::string& program, const std::string& parameters)>;
Elevator SetElevator(Elevator elevator);

}  // namespace Elevation
