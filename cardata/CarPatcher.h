#pragma once
// Writing a mode's fixed set of bytes into a car file, after a one-time backup.

#include <cstdint>
#include <string>
#include <vector>

#include "VirtualStore.h"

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
// for all their backups (InTwoSteps): every backup written under a temporary
// name, the data of all synced, each moved to its name, the names synced,
// then the patches, so that no car is changed before its backup is on disk.
// The answer holds each car's failure in the order given, empty for a car
// that was updated.
std::vector<std::string> PatchCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                       PatchMode mode);

// What stands at a car's backup name, judged by one rule for the update, the
// restore and the state of a car.
struct BackupLook {
    enum class Kind {
        None,      // nothing, so the car has no backup
        Backup,    // a regular file of at least the name field's length
        Folder,    // a folder
        Link,      // a symbolic link, whatever it leads to
        NotPlain,  // a pipe, a device, a socket
        TooShort,  // shorter than a car's name field
        Twins,     // two backups whose names differ in letter case only
        Unreadable,
    };
    Kind kind = Kind::None;
    std::string name;   // the entry as on disk
    std::string other;  // Twins: the other backup
    int code = 0;       // Unreadable: the system's code
    bool perUser = false;  // what stands there is a per-user copy (CarFolderSession::Copies)
    // Something stands at the backup name on the car's other side too: the
    // backup of the other file, never taken for this one's.
    bool otherSide = false;
};
// Where the backup of a look lies: None where there is nothing at the name.
Placing PlacingOf(const BackupLook& look);
// At the backup name on the car's own side (CarFolderSession::SideOfCar):
// beside the file that the game reads, a per-user copy or the real file.
BackupLook LookAtBackup(const CarFolderSession& folder, const std::string& carFileName);
// The same at a backup path, without a folder listing: no twins are seen.
BackupLook LookAtBackupPath(const std::string& backupPath);
// The same by paths for a game folder and its per-user copies
// (PerUserCopiesFolder): for one car at a time without a hold.
BackupLook LookAtBackup(const std::string& gameFolder, const std::string& carFileName);
// A few words for a look that finds no backup where a file stands ("backup is
// not a plain file", "backup too short"); empty for None and Backup.
std::string BackupLookWords(const BackupLook& look);

// True when the car has a backup, that is, it was changed since its last
// restore: on its own side, or of the file on its other side, which a
// restore then puts back.
bool HasBackup(const std::string& gameFolder, const std::string& carFileName);
bool HasBackup(const CarFolderSession& folder, const std::string& carFileName);

// The checks that come before a car is changed or restored, shared with the
// restore: the car folder exists, no other car shares the backup name, and
// the entry at the backup name on the car's side (or on side, where given),
// if any, can be a backup (whose name, as on disk, it then gives, an empty
// name when there is none). Each failure throws.
BackupLook CheckedBackup(const CarFolderSession& folder, const std::string& carFileName,
                         const CarFolderSession* side = nullptr);
