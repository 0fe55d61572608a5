#pragma once
// Putting a car's backup back over its car file.

#include <string>
#include <vector>

#include "CarFailure.h"

// Copies the backup over the car file, then erases the backup. A backup that
// could not be copied back in full is kept.
// The car folder is held for this car alone.
void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName);
// The same in a car folder that the caller holds. The backup's bytes go
// into the very file the car's name leads to, a link's target included, so
// the car keeps its permissions, owner and attributes; a missing car is made
// again. A file at the backup name that cannot be a backup is refused, as the
// update refuses it.
class CarFolderSession;
void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName);

// Restores several cars in a folder the caller holds, at the cost of one sync
// for all (CopyAllThenFinishEach): every car copied back under a temporary name, the
// data of all synced, each moved over its car, the names synced, then the
// backups erased, so that no backup goes before its car is on disk. The
// answer holds each car's failure in the order given, none for a car that
// was restored.
// looks, where given, receives each car's look as its steps left it.
struct CarLook;
std::vector<CarFailure> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                        std::vector<CarLook>* looks = nullptr);
