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
void PatchCarFile(const std::string& gameFolder, const std::string& carFileName, PatchMode mode);

// True when the car has a backup, that is, it was changed since its last restore.
bool HasBackup(const std::string& gameFolder, const std::string& carFileName);
