#include "CarPatcher.h"

#include "CarDataFiles.h"
#include "CarModes.h"

#include <algorithm>

namespace {

namespace fsv = FileServices;

void Check(int code)
{
    if (code != 0) throw EInOutError(code);
}

// The car file open for the patch; closed without a report when an error
// leaves the patch.
struct PatchedCar {
    fsv::Handle handle = fsv::InvalidHandle;
    ~PatchedCar()
    {
        if (handle != fsv::InvalidHandle) fsv::Close(handle);
    }
};

// The table's bytes in one write over the span from its first position to
// its last: the bytes between them are read first and written back as they
// were, and where the car ends inside the span they are the zeros that a
// write past the end leaves in the gap anyway. The file ends up exactly as
// writing the positions one by one leaves it, on failure too: a write that
// stops part of the way is cut back to just after the last position it
// reached, where the span had taken the file beyond its old end.
void WriteTable(fsv::Handle handle, const PatchTable& table)
{
    if (table.positions.empty()) return;
    const std::uint32_t first = table.positions.front();
    std::vector<std::uint8_t> span(table.positions.back() - first + 1u);
    std::size_t got = 0;
    Check(fsv::ReadAt(handle, first, span.data(), span.size(), got));
    for (std::uint32_t position : table.positions) span[position - first] = table.value;

    std::size_t written = 0;
    int code = fsv::WriteAt(handle, first, span.data(), span.size(), written);
    if (code == 0 && written == span.size()) return;
    if (code == 0) code = IoCode::DiskFull;
    if (written > got) {
        // The file has grown by written - got bytes of the span: past the
        // last position written they are zeros no single write would have left.
        std::uint64_t end = first + got;
        for (std::uint32_t position : table.positions)
            if (position < first + written) end = std::max<std::uint64_t>(end, position + 1u);
        if (fsv::Seek(handle, end) == 0) fsv::SetEnd(handle);
    }
    throw EInOutError(code);
}

}  // namespace

PatchMode PatchModeFromTicks(bool lowSpeed, bool medSpeed, bool sabotage)
{
    // The boxes stand in the table's order.
    const bool ticked[CarModeCount] = {lowSpeed, medSpeed, sabotage};
    for (std::size_t i = 0; i < CarModeCount; ++i)
        if (ticked[i]) return CarModes[i].mode;
    return PatchMode::None;
}

const PatchTable& PatchTableOf(PatchMode mode)
{
    static const PatchTable none{0, {}};
    const CarMode* entry = CarModeOf(mode);
    return entry ? entry->table : none;
}

namespace {

using Kind = FileServices::EntryKind;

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

}  // namespace

Placing PlacingOf(const BackupLook& look)
{
    if (look.kind == BackupLook::Kind::None) return Placing::None;
    return look.perUser ? Placing::PerUser : Placing::Real;
}

namespace {

// What stands at the car's backup name in one folder of the pair.
BackupLook LookOnSide(const CarFolderSession& folder, const CarFolderSession& side, const std::string& carFileName)
{
    const std::string backupName = BackupFileName(carFileName);
    const std::string backup = side.Find(backupName);
    BackupLook look;
    if (!backup.empty()) {
        const std::vector<std::string> twins = side.Twins(backup);
        if (!twins.empty()) {
            look.kind = BackupLook::Kind::Twins;
            look.name = backup;
            look.other = twins.front();
        } else {
            look = LookAtEntry(side.PathOf(backup), backup, side.ListedKind(backup));
        }
    }
    look.perUser = look.kind != BackupLook::Kind::None && &side != &folder;
    const CarFolderSession* other = folder.OtherSide(side);
    look.otherSide = other && !other->Find(backupName).empty();
    return look;
}

// True where an entry of any kind stands at the path, a link too.
bool Stands(const std::string& path)
{
    FileServices::EntryKind kind;
    return FileServices::KindOf(path, kind, false) == 0;
}

}  // namespace

BackupLook LookAtBackup(const CarFolderSession& folder, const std::string& carFileName)
{
    return LookOnSide(folder, folder.SideOfCar(carFileName), carFileName);
}

BackupLook LookAtBackupPath(const std::string& backupPath)
{
    const std::size_t folder = FileServices::FolderPartLength(backupPath);
    return LookAtEntry(backupPath, backupPath.substr(folder), Kind::Unknown);
}

BackupLook LookAtBackup(const std::string& gameFolder, const std::string& carFileName)
{
    const std::string copies = PerUserCopiesFolder(CarFolder(gameFolder));
    const std::string backupName = BackupFileName(carFileName);
    const std::string real = BackupFilePath(gameFolder, carFileName);
    if (copies.empty()) return LookAtBackupPath(real);
    // The car's side, as CarFolderSession::SideOfCar tells it.
    const bool copySide = Stands(copies + carFileName) ||
                          (!Stands(CarFilePath(gameFolder, carFileName)) && Stands(copies + backupName));
    BackupLook look = LookAtBackupPath(copySide ? copies + backupName : real);
    look.perUser = copySide && look.kind != BackupLook::Kind::None;
    look.otherSide = Stands(copySide ? real : copies + backupName);
    return look;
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

bool HasBackup(const std::string& gameFolder, const std::string& carFileName)
{
    const std::string copies = PerUserCopiesFolder(CarFolder(gameFolder));
    if (!copies.empty() && FileExists(copies + BackupFileName(carFileName))) return true;
    return FileExists(BackupFilePath(gameFolder, carFileName));
}

bool HasBackup(const CarFolderSession& folder, const std::string& carFileName)
{
    // Anything but a folder counts, so that a restore looks at it and says
    // what is wrong with it.
    const std::string backupName = BackupFileName(carFileName);
    const CarFolderSession& side = folder.SideOfCar(carFileName);
    for (const CarFolderSession* at : {&side, folder.OtherSide(side)}) {
        if (!at) continue;
        const std::string backup = at->Find(backupName);
        FileServices::EntryKind kind = FileServices::EntryKind::Unknown;
        if (!backup.empty() && at->Exact(backup, kind) && kind != FileServices::EntryKind::Folder) return true;
    }
    return false;
}

BackupLook CheckedBackup(const CarFolderSession& folder, const std::string& carFileName, const CarFolderSession* side)
{
    if (folder.FolderCode() != 0) throw EInOutError(folder.FolderCode());
    const CarFolderSession& at = side ? *side : folder.SideOfCar(carFileName);
    const std::string backupName = BackupFileName(carFileName);
    // Twins share the backup that is made beside them, in their own folder.
    for (const std::string& twin : at.Twins(carFileName)) {
        if (IsCarFileName(twin))
            throw CarDataError("Its backup file name " + backupName + " is also that of the car " + twin +
                               " but for letter case; rename one of the two cars first");
    }
    const BackupLook look = LookOnSide(folder, at, carFileName);
    const std::string& backup = look.name;
    const std::string kept = " " + backup + " was left as it is and nothing was changed";
    switch (look.kind) {
    case BackupLook::Kind::None:
    case BackupLook::Kind::Backup: return look;
    case BackupLook::Kind::Folder: throw CarDataError(backup + " is a folder, not a backup of the car;" + kept);
    case BackupLook::Kind::Link: throw CarDataError(backup + " is a link, not a backup of the car;" + kept);
    case BackupLook::Kind::NotPlain:
        throw CarDataError(backup + " is no plain file, so not a backup of the car;" + kept);
    case BackupLook::Kind::TooShort:
        throw CarDataError(backup + " is shorter than a car file's " + std::to_string(NameFieldLength) +
                           "-byte name, so not a backup of the car;" + kept);
    case BackupLook::Kind::Twins:
        throw CarDataError(backup + " and " + look.other +
                           " could both be the car's backup but for letter case; both were left as they are "
                           "and nothing was changed");
    case BackupLook::Kind::Unreadable: throw EInOutError(look.code);
    }
    return look;
}

namespace {

// Why no backup could be made, from the copy that would have made it.
std::string NoBackupMade(const std::string& carFileName, const CopyOutcome& outcome)
{
    if (outcome.stage == CopyOutcome::Stage::PlaceDestination && outcome.code == IoCode::AlreadyExists)
        return "No backup could be made (something appeared at " + BackupFileName(carFileName) +
               "), so the car was not changed";
    return "No backup could be made (" + IoErrorText(outcome.code) + "), so the car was not changed";
}

// The backup once, before anything of the car is written; with a batch, the
// new backup waits in it for its name. kind receives the car's kind as the
// listing gave it.
void BackUp(CarFolderSession& folder, const std::string& carFileName, CopyBatch* batch, Kind& kind)
{
    const BackupLook backup = CheckedBackup(folder, carFileName);
    // The car that the game reads is changed, and its own backup goes beside
    // it, whatever the other side holds.
    CarFolderSession& side = folder.SideOfCar(carFileName);
    side.RemoveLeftovers();

    kind = Kind::Unknown;
    if (side.Exact(carFileName, kind) && (kind == Kind::Folder || kind == Kind::Other))
        throw EInOutError(IoCode::AccessDenied);
    if (!backup.name.empty()) return;
    // A car shorter than its name field would leave a backup that is none.
    CopyOutcome outcome =
        CopyFileIntoPlace(side, carFileName, BackupFileName(carFileName), false, NameFieldLength, batch);
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    if (!outcome.Succeeded()) throw CarDataError(NoBackupMade(carFileName, outcome));
}

void WritePatch(const CarFolderSession& folder, const std::string& carFileName, Kind kind, PatchMode mode)
{
    PatchedCar car;
    Check(fsv::OpenReadWrite(folder.PathOf(carFileName), car.handle, kind));
    WriteTable(car.handle, PatchTableOf(mode));
    const fsv::Handle handle = car.handle;
    car.handle = fsv::InvalidHandle;
    Check(fsv::Close(handle));
}

}  // namespace

void PatchCarFile(const std::string& gameFolder, const std::string& carFileName, PatchMode mode)
{
    CarFolderSession folder(gameFolder);
    PatchCarFile(folder, carFileName, mode);
}

void PatchCarFile(CarFolderSession& folder, const std::string& carFileName, PatchMode mode)
{
    Kind kind = Kind::Unknown;
    BackUp(folder, carFileName, nullptr, kind);
    WritePatch(folder.SideOfCar(carFileName), carFileName, kind, mode);
}

std::vector<std::string> PatchCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                       PatchMode mode)
{
    std::vector<Kind> kinds(carFileNames.size(), Kind::Unknown);
    return InTwoSteps(
        carFileNames.size(),
        [&](std::size_t i, CopyBatch* batch) { BackUp(folder, carFileNames[i], batch, kinds[i]); },
        [&](std::size_t i) { WritePatch(folder.SideOfCar(carFileNames[i]), carFileNames[i], kinds[i], mode); },
        [&](std::size_t i, const CopyOutcome& outcome) { return NoBackupMade(carFileNames[i], outcome); },
        "The backups could not be put on disk", ", so the car was not changed");
}
