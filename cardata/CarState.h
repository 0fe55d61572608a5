#pragma once
// Told from the car file and its backup alone: no state is stored anywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "CarFolder.h"
#include "CarLook.h"
#include "CarPatcher.h"

struct CarState {
    enum class Kind {
        Original,          // no backup, and no mode's bytes stand in the car
        // Changed by an earlier tool that kept no backup: the backup the next
        // update makes will hold these modes too.
        ModesWithoutBackup,
        Unchanged,         // the backup equals the car file
        Changed,
        BackupUnreadable,
        CarUnreadable,
        NoBackupThere,     // the entry at the backup name is not a backup
        IsBackup,          // the car's file is itself a backup (CarLook::leadsTo)
    };
    Kind kind = Kind::Original;
    // In the order low, medium, sabotage.
    std::vector<PatchMode> modes;
    // Bytes that no standing mode explains differ from the backup.
    bool other = false;
    std::string reason;
    std::string leadsTo;
    // A per-user copy read in place of the real file is named in the texts.
    Placing car = Placing::Real;
    Placing backup = Placing::None;
    // The other file of the pair has a backup of its own (BackupLook::otherSide).
    bool otherBackup = false;
};

// Reads the files the game reads (per-user copies where they stand in), once
// each. Raises no error: a file that cannot be read gives an Unreadable kind.
// Past the last position a mode writes, the files count only as equal or not.
CarState CarStateOf(const CarFolderSession& folder, const CarLook& look);
CarState CarStateOf(const CarFolderSession& folder, const std::string& carFileName);
// Opens the car folder without the lock.
CarState CarStateOf(const std::string& gameFolder, const std::string& carFileName);

// For the command line: "original", "low+medium+other", "backup unreadable
// (File access denied)".
std::string CarStateText(const CarState& state);
// "low+medium".
std::string CarModesText(const CarState& state);
// The modes a restore would bring back (its own backup, or else the other
// file's); none where there is no backup or it cannot be read.
std::vector<PatchMode> ModesInBackup(const CarFolderSession& folder, const CarLook& look);
// For the window: "not changed", "low speed driving", ...
std::string CarStateWords(const CarState& state);
// "carrera.ais: low speed driving".
std::string CarTipText(const std::string& gameFolder, const std::string& carFileName);
std::string CarTipText(const CarFolderSession& folder, const std::string& carFileName);
