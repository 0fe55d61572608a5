#pragma once
// Starting Quendrix again as administrator when Windows keeps the car folder
// from this user; only the window offers it. Tests replace the steps, since
// under Wine every process counts as elevated.

#include <functional>
#include <string>

#include "ElevationSteps.h"

namespace Elevation {

struct Facts {
    bool accessDenied = false;
    bool systemElevates = false;  // this system can start a program as administrator
    bool elevated = false;
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;
    bool readOnlyVolume = false;
};

// Only after a denied access, where this process could still be elevated,
// and only for a folder that Windows protects: elsewhere an administrator
// would meet the same refusal (a read-only car, say, or file system).
bool Offers(const Facts& facts);

// Looks at the folder only after a denied access.
bool OffersFor(int failureCode, const std::string& carFolder);

std::string Question(const std::string& folder);

// So that CommandLineToArgvW and the C run-time read it back as it is:
// spaces, quotes, backslashes before a quote or at the end.
std::string QuotedArgument(const std::string& argument);

// game (a full path) is the one argument.
Result StartAgainAsAdministrator(const std::string& game);

// For the tests; an empty one puts the system's step back. Each returns the
// one it replaced.
using ElevatedCheck = std::function<bool()>;
ElevatedCheck SetElevatedCheck(ElevatedCheck check);
using Elevator = std::function<Result(const std::string& program, const std::string& parameters)>;
Elevator SetElevator(Elevator elevator);

}  // namespace Elevation
