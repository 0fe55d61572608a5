#pragma once

#include <string>
#include <vector>

#include "CarFailure.h"

// Copies the backup over the car file, then erases the backup. A backup that
// could not be copied back in full is kept. Takes the lock for this car alone.
void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName);
// The caller holds the lock. The bytes go into the file the car's name leads
// to, a link's target included, so the car keeps its permissions and owner; a
// missing car is made again. An entry at the backup name that cannot be a
// backup is refused, as the update refuses it.
class CarFolderSession;
void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName);

// In two steps (CopyAllThenFinishEach), so that no backup is erased before
// its car is on disk. One failure per car, in the order given, empty for a car
// restored. looks receives each car's look as the restore left it.
struct CarLook;
std::vector<CarFailure> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                        std::vector<CarLook>* looks = nullptr);
