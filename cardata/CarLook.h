#pragma once
// What counts as a car's backup, and the one look at a car that every step
// on it takes: which folder of the pair holds the car and which its backup,
// the car's entry and kind, a car that shares its backup name, and what
// stands at the backup name, judged by one rule for the update, the restore,
// the state and the lists. Every answer about one car comes from its look.

#include <string>

#include "CarFailure.h"
#include "FileServices.h"
#include "VirtualStore.h"

class CarFolderSession;

// What stands at a car's backup name.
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
// A few words for a look that finds no backup where a file stands ("backup is
// not a plain file", "backup too short"); empty for None and Backup.
std::string BackupLookWords(const BackupLook& look);

// The two folders of a pair: the car folder, or its per-user copies.
enum class CarSide { Real, PerUser };
// The folder of a side; the car folder itself where it has no copies.
CarFolderSession& SideFolder(CarFolderSession& folder, CarSide side);
const CarFolderSession& SideFolder(const CarFolderSession& folder, CarSide side);

// One car as its folder (held, or peeked) tells it, in one look.
struct CarLook {
    std::string car;  // the car file name asked for
    std::string backupName;  // the name its backup goes by (BackupFileName)
    // The car's side: the folder whose file the game reads for it, or for a
    // car gone from both folders, the one whose backup the game would read.
    // A car's backup is the one on its side; a car is changed on its side.
    CarSide side = CarSide::Real;
    // Where the car lies that the game reads; None where it is in neither folder.
    Placing placing = Placing::None;
    // The car's entry on its side as spelled there (the exact name first),
    // and the kind the listing gave it; empty where it has none.
    std::string entry;
    FileServices::EntryKind entryKind = FileServices::EntryKind::Unknown;
    // The kind of the entry of exactly the car's name, as the listing gave
    // it: Unknown where there is none or the listing did not tell.
    FileServices::EntryKind KnownKind() const noexcept
    {
        return entry == car ? entryKind : FileServices::EntryKind::Unknown;
    }
    // Another car on its side whose name differs in letter case only: it
    // shares the car's backup name. Empty for none.
    std::string twinCar;
    // What stands at the backup name on the car's side; backupKind is the
    // kind the listing gave that entry.
    BackupLook backup;
    FileServices::EntryKind backupKind = FileServices::EntryKind::Unknown;
    // The entry at the backup name on the other side, and its kind; empty
    // where there is none or no other side.
    std::string otherBackup;
    FileServices::EntryKind otherBackupKind = FileServices::EntryKind::Unknown;
    // The backup on the car's side that the car's file is, through a link or
    // as another name of one file: its own or another car's; empty where the
    // car is no backup. No step writes or erases a backup through such a car.
    std::string leadsTo;
    // The car whose backup leadsTo is, as its side spells it.
    std::string leadsToBackupOf;
    // Another car on the car's side whose file is the car's, through a link
    // or as another name of one file, and that has a backup (sharesBackup):
    // that backup keeps the one file's original, so no step changes or
    // restores the car, whose own backup would hold another copy of it and
    // whose restore would write into that file. Empty for none.
    std::string sharesWith;
    std::string sharesBackup;
    // The file the car's entry leads to, where the look needed it (identified):
    // a batch compares it with the files of its cars backed up before.
    bool identified = false;
    FileServices::FileIdentity file;
};

// The refusal of a step on a car whose file is a backup (CarLook::leadsTo):
// nothing was changed.
class CarIsBackupError : public CarDataError {
public:
    explicit CarIsBackupError(const CarLook& look);
    // The backup the car leads to.
    const std::string& Backup() const noexcept { return backup_; }

private:
    std::string backup_;
};
// The refusal of a step on a car whose file is another car's that has a
// backup (CarLook::sharesWith): nothing was changed.
class CarSharesFileError : public CarDataError {
public:
    explicit CarSharesFileError(const CarLook& look);
    const std::string& OtherCar() const noexcept { return otherCar_; }
    const std::string& Backup() const noexcept { return backup_; }

private:
    std::string otherCar_;
    std::string backup_;
};
// What a car whose file is a backup is, in words: "leads to b.OLD, the
// backup of b.ais", "leads to car.OLD, its own backup"; empty for no backup.
std::string LeadsToBackupWords(const CarLook& look);
// The same for a line of a command's output: "is a backup (b.OLD)".
std::string IsBackupText(const std::string& backup);

// The look at a car on its side.
CarLook LookAtCar(const CarFolderSession& folder, const std::string& carFileName);
// The look at a car as if its side were side: for a restore from the other
// side's backup.
CarLook LookAtCarOn(const CarFolderSession& folder, const std::string& carFileName, CarSide side);

// True when the car has a backup, that is, it was changed since its last
// restore: on its own side, or of the file on its other side, which a
// restore then puts back. Anything but a folder counts, so that a restore
// looks at it and says what is wrong with it. Told by the listing alone.
bool HasBackup(const CarFolderSession& folder, const std::string& carFileName);

// The checks that come before a car is changed or restored: the car folder
// exists, no other car shares the backup name, and what stands at the
// backup name, if anything, can be a backup, the car's file is no backup
// (CarIsBackupError) and no other car's with a backup (CarSharesFileError).
// Each failure throws.
void CheckBackup(const CarFolderSession& folder, const CarLook& look);
