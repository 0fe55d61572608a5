#include "CarLook.h"

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "LetterCase.h"
#include "PrintableText.h"

namespace {

using Kind = FileServices::EntryKind;
using Named = CarFolderSession::Named;

// The look at an entry whose kind is known (Unknown where the listing did
// not tell): its kind, then its length.
BackupLook LookAtEntry(const std::string& path, const std::string& name, Kind kind)
{
    BackupLook look;
    look.name = name;
    if (kind == Kind::Unknown) {
        if (int code = FileServices::KindOf(path, kind, false)) {
            // The name may be on disk in another letter case, which the open
            // below finds.
            const bool missing = code == IoCode::FileNotFound || code == IoCode::PathNotFound;
            if (missing && !FileServices::FileExists(path)) return {};
            if (!missing) {
                look.kind = BackupLook::Kind::Unreadable;
                look.code = code;
                return look;
            }
            kind = Kind::Unknown;
        }
    }
    switch (kind) {
    case Kind::Folder: look.kind = BackupLook::Kind::Folder; return look;
    case Kind::Link: look.kind = BackupLook::Kind::Link; return look;
    case Kind::Other: look.kind = BackupLook::Kind::NotPlain; return look;
    case Kind::Regular:
    case Kind::Unknown: break;
    }
    // Every car the list shows has its name field: a shorter file never was a car.
    std::uint64_t size = 0;
    int code = kind == Kind::Regular ? FileServices::SizeOf(path, size) : 0;
    if (kind != Kind::Regular) {
        // Found by letter case alone: the open finds it.
        FileServices::Handle handle;
        code = FileServices::OpenRead(path, handle, kind);
        if (code == 0) {
            code = FileServices::GetSize(handle, size);
            FileServices::Close(handle);
        }
    }
    if (code != 0) {
        look.kind = BackupLook::Kind::Unreadable;
        look.code = code;
    } else {
        look.kind = size < NameFieldLength ? BackupLook::Kind::TooShort : BackupLook::Kind::Backup;
    }
    return look;
}

// The entries other than name itself that equal it but for letter case.
std::vector<std::string> OthersThan(const Named& named, const std::string& name)
{
    if (named.found.empty() || named.found == name) return named.twins;
    std::vector<std::string> others{named.found};
    others.insert(others.end(), named.twins.begin(), named.twins.end());
    return others;
}

// The file a car's entry leads to, where a look at it can tell more than the
// listing did: that it is a backup or another car's file. Only a link or a
// file of more than one name can be one: a car that the listing tells is a
// regular file whose number neither a backup of the folder nor another car
// shares, beside no link, is neither without a look at it; where the listing
// tells no number (Windows), each car of a folder that holds a backup is
// looked at once. A file that cannot be looked at fails the step that opens it.
bool IdentifyCar(const CarFolderSession& side, CarLook& look, std::uint64_t serial)
{
    if (look.entry.empty()) return false;
    const bool plain = look.entryKind == Kind::Regular;
    const bool mayBeBackup = side.MayHoldBackups() && !(plain && serial != 0 && !side.IsBackupSerial(serial));
    if (!mayBeBackup && !side.MayShareCarFile(look.entryKind, serial)) return false;
    look.identified = FileServices::IdentityOf(side.PathOf(look.entry), look.file) == 0;
    return look.identified;
}

// The backup that the car's file is; where the listing tells no number, the
// file's own look tells its names, and a system whose listing hides links
// (Wine) compares every car with the folder's backups.
std::string BackupTheCarIs(const CarFolderSession& side, const CarLook& look, std::uint64_t serial)
{
    if (!side.MayHoldBackups()) return {};
    const bool plain = look.entryKind == Kind::Regular;
    if (plain && serial != 0 && !side.IsBackupSerial(serial)) return {};
    if (plain && look.file.names <= 1) return {};
    return side.BackupThatIs(look.file);
}

// The first other car on the side whose file is the car's and that has a
// backup there.
void LookForCarOfTheSameFile(const CarFolderSession& side, CarLook& look)
{
    for (const std::string& other : side.CarsWithBackupThatAre(look.file, look.entry)) {
        // A twin shares the car's backup name, and is refused as one.
        if (SameIgnoringCase(other, look.car)) continue;
        look.sharesWith = other;
        look.sharesBackup = side.Find(BackupFileName(other));
        return;
    }
}

// The look at a car's names in the index of each folder of the pair, once
// each; the backup found is judged by what stands there on the car's side.
CarLook Look(const CarFolderSession& folder, const std::string& carFileName, const CarSide* forced, bool judge)
{
    const CarFolderSession* copies = folder.Copies();
    const std::string backupName = BackupFileName(carFileName);
    const Named realCar = folder.LookUp(carFileName);
    const Named copyCar = copies ? copies->LookUp(carFileName) : Named{};
    const Named realBackup = folder.LookUp(backupName);
    const Named copyBackup = copies ? copies->LookUp(backupName) : Named{};

    CarLook look;
    look.car = carFileName;
    look.backupName = backupName;
    look.placing = PlacingOf(!realCar.found.empty(), !copyCar.found.empty());
    // The file the game reads; for a car gone from both, the backup the game
    // would read, a per-user copy first.
    if (forced) look.side = *forced;
    else if (!copyCar.found.empty()) look.side = CarSide::PerUser;
    else if (!realCar.found.empty() || !copies) look.side = CarSide::Real;
    else look.side = copyBackup.found.empty() ? CarSide::Real : CarSide::PerUser;

    const bool perUser = look.side == CarSide::PerUser;
    const Named& car = perUser ? copyCar : realCar;
    const Named& backup = perUser ? copyBackup : realBackup;
    const Named& otherBackup = perUser ? realBackup : copyBackup;
    look.entry = car.found;
    look.entryKind = car.kind;
    // Twins share the backup that is made beside them, in their own folder.
    for (const std::string& twin : OthersThan(car, carFileName)) {
        if (IsCarFileName(twin)) {
            look.twinCar = twin;
            break;
        }
    }
    look.backupKind = backup.kind;
    if (copies) {
        look.otherBackup = otherBackup.found;
        look.otherBackupKind = otherBackup.kind;
    }
    look.backup.name = backup.found;
    if (judge && !backup.found.empty()) {
        if (!backup.twins.empty()) {
            look.backup.kind = BackupLook::Kind::Twins;
            look.backup.other = backup.twins.front();
        } else {
            look.backup = LookAtEntry(SideFolder(folder, look.side).PathOf(backup.found), backup.found, backup.kind);
        }
    }
    look.backup.perUser = look.backup.kind != BackupLook::Kind::None && perUser;
    look.backup.otherSide = !look.otherBackup.empty();
    if (judge) {
        const CarFolderSession& side = SideFolder(folder, look.side);
        if (IdentifyCar(side, look, car.serial)) look.leadsTo = BackupTheCarIs(side, look, car.serial);
        if (!look.leadsTo.empty()) {
            const std::string owner = CarFileNameOfBackup(look.leadsTo);
            const std::string spelled = side.Find(owner);
            look.leadsToBackupOf = spelled.empty() ? owner : spelled;
        } else if (look.identified && side.MayShareCarFile(look.entryKind, car.serial)) {
            LookForCarOfTheSameFile(side, look);
        }
    }
    return look;
}

}  // namespace

Placing PlacingOf(const BackupLook& look)
{
    if (look.kind == BackupLook::Kind::None) return Placing::None;
    return look.perUser ? Placing::PerUser : Placing::Real;
}

std::string BackupLookWords(const BackupLook& look)
{
    switch (look.kind) {
    case BackupLook::Kind::None:
    case BackupLook::Kind::Backup: return {};
    case BackupLook::Kind::Folder:
    case BackupLook::Kind::Link:
    case BackupLook::Kind::NotPlain: return "backup is not a plain file";
    case BackupLook::Kind::TooShort: return "backup too short";
    case BackupLook::Kind::Twins: return "two backups differ in letter case only";
    case BackupLook::Kind::Unreadable: return "backup unreadable (" + IoErrorText(look.code) + ")";
    }
    return {};
}

CarFolderSession& SideFolder(CarFolderSession& folder, CarSide side)
{
    return side == CarSide::PerUser && folder.Copies() ? *folder.Copies() : folder;
}

const CarFolderSession& SideFolder(const CarFolderSession& folder, CarSide side)
{
    return side == CarSide::PerUser && folder.Copies() ? *folder.Copies() : folder;
}

CarLook LookAtCar(const CarFolderSession& folder, const std::string& carFileName)
{
    return Look(folder, carFileName, nullptr, true);
}

CarLook LookAtCarOn(const CarFolderSession& folder, const std::string& carFileName, CarSide side)
{
    return Look(folder, carFileName, &side, true);
}

bool HasBackup(const CarFolderSession& folder, const std::string& carFileName)
{
    const CarLook look = Look(folder, carFileName, nullptr, false);
    return (!look.backup.name.empty() && look.backupKind != Kind::Folder) ||
           (!look.otherBackup.empty() && look.otherBackupKind != Kind::Folder);
}

std::string LeadsToBackupWords(const CarLook& look)
{
    if (look.leadsTo.empty()) return {};
    const bool own = SameIgnoringCase(look.leadsTo, look.backupName);
    return "leads to " + PrintableText(look.leadsTo) +
           (own ? ", its own backup" : ", the backup of " + PrintableText(look.leadsToBackupOf));
}

std::string IsBackupText(const std::string& backup) { return "is a backup (" + backup + ")"; }

CarIsBackupError::CarIsBackupError(const CarLook& look)
    : CarDataError(PrintableText(look.car) + " " + LeadsToBackupWords(look) + "; nothing was changed"),
      backup_(look.leadsTo)
{
}

namespace {

// A car or backup that the system reaches by a name it cannot spell on disk:
// the backup made from that name, or the car a restore makes, would be
// another entry, so it is refused before anything is written.
void CheckSpelling(const CarFolderSession& folder, const CarLook& look)
{
    const CarFolderSession& side = SideFolder(folder, look.side);
    if (!look.entry.empty())
        if (const int code = FileServices::SpelledAsOnDisk(side.PathOf(look.entry))) throw EInOutError(code);
    if (!look.backup.name.empty())
        if (const int code = FileServices::SpelledAsOnDisk(side.PathOf(look.backup.name)))
            throw CarDataError(PrintableText(look.backup.name) + ", its backup: " + IoErrorText(code), code);
}

std::string SharesFileWords(const CarLook& look)
{
    const std::string other = PrintableText(look.sharesWith);
    const std::string said = PrintableText(look.car) +
                             (look.entryKind == FileServices::EntryKind::Link ? " leads to " : " is one file with ") +
                             other + ", another car with its own backup " + PrintableText(look.sharesBackup) + "; ";
    if (look.backup.kind == BackupLook::Kind::None)
        return said + "change " + other + " by its own name; nothing was changed";
    // Two backups of one file: only one of them can hold its original.
    return said + "its own backup " + PrintableText(look.backup.name) +
           " is of that file too; keep the one that holds the original, remove the other by hand; nothing was "
           "changed";
}

}  // namespace

CarSharesFileError::CarSharesFileError(const CarLook& look)
    : CarDataError(SharesFileWords(look)), otherCar_(look.sharesWith), backup_(look.sharesBackup)
{
}

void CheckBackup(const CarFolderSession& folder, const CarLook& look)
{
    if (folder.FolderCode() != 0) throw EInOutError(folder.FolderCode());
    if (!look.leadsTo.empty()) throw CarIsBackupError(look);
    CheckSpelling(folder, look);
    // The names as every line and box shows them: one failure, one line.
    if (!look.twinCar.empty())
        throw CarDataError("Its backup file name " + PrintableText(look.backupName) + " is also that of the car " +
                           PrintableText(look.twinCar) + " but for letter case; rename one of the two cars first");
    if (!look.sharesWith.empty()) throw CarSharesFileError(look);
    if (look.backup.kind == BackupLook::Kind::None || look.backup.kind == BackupLook::Kind::Backup) return;
    // The words only for a refusal: every car of a batch passes here.
    const std::string backup = PrintableText(look.backup.name);
    const std::string kept = " " + backup + " was left as it is and nothing was changed";
    switch (look.backup.kind) {
    case BackupLook::Kind::None:
    case BackupLook::Kind::Backup: return;
    case BackupLook::Kind::Folder: throw CarDataError(backup + " is a folder, not a backup of the car;" + kept);
    case BackupLook::Kind::Link: throw CarDataError(backup + " is a link, not a backup of the car;" + kept);
    case BackupLook::Kind::NotPlain:
        throw CarDataError(backup + " is no plain file, so not a backup of the car;" + kept);
    case BackupLook::Kind::TooShort:
        throw CarDataError(backup + " is shorter than a car file's " + std::to_string(NameFieldLength) +
                           "-byte name, so not a backup of the car;" + kept);
    case BackupLook::Kind::Twins:
        throw CarDataError(backup + " and " + PrintableText(look.backup.other) +
                           " could both be the car's backup but for letter case; both were left as they are "
                           "and nothing was changed");
    case BackupLook::Kind::Unreadable: throw EInOutError(look.backup.code);
    }
}
