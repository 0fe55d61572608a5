#pragma once
// Why this user may not change the car folder, and the advice shown after a
// refused change. The offer to restart as administrator lives with the
// window, the only place that makes it.

#include <functional>
#include <string>

#include "ElevationSteps.h"

namespace Elevation {

struct FolderFacts {
    bool belowProtectedRoot = false;
    bool rightsDenyWriting = false;
    bool readOnlyVolume = false;
};

Bar BarOf(const FolderFacts& folder);
// Ignores a test's rule; cheap where nothing bars the folder.
Bar BarOfFolder(const std::string& folder);

// Empty for no bar.
std::string BarText(Bar bar, const std::string& folder, Reader reader);
// Empty unless the failure is a refused change (IsRefusedChange) in a folder
// this user may not change: a read-only car in a writable folder needs no
// other user.
std::string AdviceFor(int failureCode, const std::string& carFolder, const std::string& shownFolder, Reader reader);

FolderFacts FolderFactsOf(const std::string& carFolder);
// FolderFactsOf unless a test replaced the rule.
FolderFacts FolderFactsAsSet(const std::string& carFolder);

// For the tests; an empty rule puts FolderFactsOf back. Returns the old one.
using FolderRule = std::function<FolderFacts(const std::string& carFolder)>;
FolderRule SetFolderRule(FolderRule rule);

}  // namespace Elevation
