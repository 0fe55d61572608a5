#pragma once
// Writing a mode's fixed set of bytes into a car file, after a one-time backup.

#include <cstdint>
#include <string>
#include <vector>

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

// True when the car has a backup, that is, it was changed since its last restore.
bool HasBackup(const std::string& gameFolder, const std::string& carFileName);
bool HasBackup(const CarFolderSession& folder, const std::string& carFileName);

// The checks that come before a car is changed or restored, shared with the
// restore: the car folder exists, no other car shares the backup name, and
// the entry at the backup name, if any, can be a backup (whose name, as on
// disk, it then gives; an empty text when there is none). Each failure throws.
std::string CheckedBackup(const CarFolderSession& folder, const std::string& carFileName);
