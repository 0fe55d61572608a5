#pragma once
// A car folder that this user may not change: how the folder stands for this
// user, what bars them, and the words for it that the window and the command
// line show after a refused change. The folder's standing goes through a rule
// that tests can replace. The system's words for the remedy are behind
// ElevationSteps.h. The offer to start again as administrator builds on the
// standing and lives with the window, which alone asks it.

#include <functional>
#include <string>

#include "ElevationSteps.h"

namespace Elevation {

// How the car folder stands for this user.
struct FolderFacts {
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;
    bool readOnlyVolume = false;
};

// What bars this user from the folder that the facts tell of.
Bar BarOf(const FolderFacts& folder);
// The bar of a folder as the system tells it now (no step replaced), for the
// reads that go on where writing is barred; cheap where nothing bars it.
Bar BarOfFolder(const std::string& folder);

// The words for a car folder (as the user reads it) that this user may not
// change: they name it, say so, and what would let them (empty for no bar).
std::string BarText(Bar bar, const std::string& folder, Reader reader);
// Those words for a failure (its code) on carFolder (as CarFolder gives it),
// the folder as the user reads it in shownFolder, the facts gathered through
// the rule as set: empty for a failure other than a refused change
// (IsRefusedChange) and for a folder that this user may change, where a
// read-only car is refused too but needs no other user.
std::string AdviceFor(int failureCode, const std::string& carFolder, const std::string& shownFolder, Reader reader);

// The car folder's standing: below ProtectedRoots(), DeniesWriting,
// OnReadOnlyVolume.
FolderFacts FolderFactsOf(const std::string& carFolder);
// The car folder's standing through the rule as set: FolderFactsOf unless a
// test replaced it.
FolderFacts FolderFactsAsSet(const std::string& carFolder);

// A replacement for the tests; an empty one puts FolderFactsOf back. It gives
// back the one it replaced.
using FolderRule = std::function<FolderFacts(const std::string& carFolder)>;
FolderRule SetFolderRule(FolderRule rule);

}  // namespace Elevation
