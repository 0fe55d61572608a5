#pragma once
// What a car file holds, told from the car file and its backup alone: no
// state of its own is kept anywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "CarFolder.h"
#include "CarLook.h"
#include "CarPatcher.h"

struct CarState {
    enum class Kind {
        Original,          // no backup, and no mode's bytes stand in the car
        // No backup, yet the bytes of modes stand in the car: changed by an
        // earlier tool or run that kept no backup, so that the backup its
        // next update makes holds them too.
        ModesWithoutBackup,
        Unchanged,         // the backup equals the car file
        Changed,           // modes and other changes below
        BackupUnreadable,  // reason tells why
        CarUnreadable,     // reason tells why
        NoBackupThere,     // what stands at the backup name is none: reason says what is wrong
        IsBackup,          // the car's file is a backup (CarLook::leadsTo): reason says which
    };
    Kind kind = Kind::Original;
    // The modes whose bytes stand in the car, in the order low, medium, sabotage.
    std::vector<PatchMode> modes;
    // Bytes that no standing mode explains differ from the backup.
    bool other = false;
    std::string reason;
    // IsBackup: the backup the car's file is.
    std::string leadsTo;
    // Where the car and its backup lie that were read: a per-user copy is
    // told in the texts below.
    Placing car = Placing::Real;
    Placing backup = Placing::None;
    // The other file of the pair has a backup of its own (BackupLook::otherSide).
    bool otherBackup = false;
};

// Reads the car file and its backup once each, through the file services:
// the ones the game reads, per-user copies where they stand in, as the car's
// look tells them (LookAtCar, in a folder held or peeked).
// Raises no error: a file that cannot be read gives the Unreadable kinds.
// Past the last position a mode writes, the two files count only as equal or
// not.
CarState CarStateOf(const CarFolderSession& folder, const CarLook& look);
CarState CarStateOf(const CarFolderSession& folder, const std::string& carFileName);
// The same in a peek at the game folder's car folder, which holds nothing.
CarState CarStateOf(const std::string& gameFolder, const std::string& carFileName);

// Short text for a line of a command's output: "original", "unchanged",
// "low", "low+medium+other", "low without backup", "backup unreadable (File
// access denied)".
std::string CarStateText(const CarState& state);
// The modes of a state in the short text's words: "low+medium".
std::string CarModesText(const CarState& state);
// The modes whose bytes stand in the backup a restore of the car would
// bring back (its own, or else the other file's); none where it has none or
// it cannot be read.
std::vector<PatchMode> ModesInBackup(const CarFolderSession& folder, const CarLook& look);
// The same in words for the window: "not changed", "low speed driving", ...
std::string CarStateWords(const CarState& state);
// The car list's tip for a car: "carrera.ais: low speed driving".
std::string CarTipText(const std::string& gameFolder, const std::string& carFileName);
std::string CarTipText(const CarFolderSession& folder, const std::string& carFileName);
