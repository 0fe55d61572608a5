#pragma once
// Writing a mode's fixed set of bytes into a car file, after a one-time backup.

#include <cstdint>
#include <string>
#include <vector>

#include "CarFailure.h"
#include "CarLook.h"

enum class PatchMode { None, LowSpeed, MediumSpeed, EngineSabotage };

// The mode the three check boxes ask for: the first ticked one decides.
PatchMode PatchModeFromTicks(bool lowSpeed, bool medSpeed, bool sabotage);

struct PatchTable {
    std::uint8_t value;
    std::vector<std::uint32_t> positions;  // ascending
};

// The table of a mode; the table of None is empty.
const PatchTable& PatchTableOf(PatchMode mode);

// Makes the backup if there is none yet, then writes the mode's table into
// the car file. Nothing is written unless a complete backup exists.
// The car folder is held for this car alone.
void PatchCarFile(const std::string& gameFolder, const std::string& carFileName, PatchMode mode);
// The same in a car folder that the caller holds. A file at the backup name
// that cannot be a car's backup (no regular file, or shorter than the name
// field) and a car that shares its backup name with another car but for
// letter case are refused before anything is written.
class CarFolderSession;
void PatchCarFile(CarFolderSession& folder, const std::string& carFileName, PatchMode mode);

// Updates several cars in a folder the caller holds, at the cost of one sync
// for all their backups (CopyAllThenFinishEach): every backup written under a
// temporary name, the data of all synced, each moved to its name, the names
// synced, then the patches, so that no car is changed before its backup is on disk.
// The answer holds each car's failure in the order given, none for a car
// that was updated.
// looks, where given, receives each car's look as its steps left it.
std::vector<CarFailure> PatchCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                      PatchMode mode, std::vector<CarLook>* looks = nullptr);
