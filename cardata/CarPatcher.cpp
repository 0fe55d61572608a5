#include "CarPatcher.h"

#include "CarDataFiles.h"

namespace {

PatchTable EveryFourth(std::uint8_t value, std::uint32_t first)
{
    PatchTable table{value, {}};
    for (std::uint32_t k = 0; k <= 62; ++k) table.positions.push_back(first + 4 * k);
    return table;
}

}  // namespace

PatchMode PatchModeFromTicks(bool lowSpeed, bool medSpeed, bool sabotage)
{
    if (lowSpeed) return PatchMode::LowSpeed;
    if (medSpeed) return PatchMode::MediumSpeed;
    if (sabotage) return PatchMode::EngineSabotage;
    return PatchMode::None;
}

const PatchTable& PatchTableOf(PatchMode mode)
{
    static const PatchTable none{0, {}};
    static const PatchTable lowSpeed = EveryFourth(16, 34);
    static const PatchTable mediumSpeed{1, {32, 33, 34, 36, 37, 38, 40, 41, 44, 45}};
    static const PatchTable sabotage = EveryFourth(122, 35);
    switch (mode) {
    case PatchMode::LowSpeed: return lowSpeed;
    case PatchMode::MediumSpeed: return mediumSpeed;
    case PatchMode::EngineSabotage: return sabotage;
    case PatchMode::None: break;
    }
    return none;
}

bool HasBackup(const std::string& gameFolder, const std::string& carFileName)
{
    return FileExists(BackupFilePath(gameFolder, carFileName));
}

bool HasBackup(const CarFolderSession& folder, const std::string& carFileName)
{
    // Anything but a folder counts, so that a restore looks at it and says
    // what is wrong with it.
    const std::string backup = folder.Find(BackupFileName(carFileName));
    FileServices::EntryKind kind = FileServices::EntryKind::Unknown;
    return !backup.empty() && folder.Exact(backup, kind) && kind != FileServices::EntryKind::Folder;
}

std::string CheckedBackup(const CarFolderSession& folder, const std::string& carFileName)
{
    using Kind = FileServices::EntryKind;
    if (folder.FolderCode() != 0) throw EInOutError(folder.FolderCode());
    const std::string backupName = BackupFileName(carFileName);
    for (const std::string& twin : folder.Twins(carFileName)) {
        if (IsCarFileName(twin))
            throw CarDataError("Its backup file name " + backupName + " is also that of the car " + twin +
                               " but for letter case; rename one of the two cars first");
    }
    const std::string backup = folder.Find(backupName);
    if (backup.empty()) return backup;
    const std::string kept = " " + backup + " was left as it is and nothing was changed";
    Kind kind = Kind::Unknown;
    folder.Exact(backup, kind);
    if (kind == Kind::Unknown) FileServices::KindOf(folder.PathOf(backup), kind, false);
    switch (kind) {
    case Kind::Folder: throw CarDataError(backup + " is a folder, not a backup of the car;" + kept);
    case Kind::Link: throw CarDataError(backup + " is a link, not a backup of the car;" + kept);
    case Kind::Other: throw CarDataError(backup + " is no plain file, so not a backup of the car;" + kept);
    case Kind::Regular:
    case Kind::Unknown: break;
    }
    // Every car the list shows has its name field: a shorter file never was a car.
    FileServices::Handle handle;
    if (int code = FileServices::OpenRead(folder.PathOf(backup), handle)) throw EInOutError(code);
    std::uint64_t size = 0;
    const int code = FileServices::GetSize(handle, size);
    FileServices::Close(handle);
    if (code != 0) throw EInOutError(code);
    if (size < NameFieldLength)
        throw CarDataError(backup + " is shorter than a car file's " + std::to_string(NameFieldLength) +
                           "-byte name, so not a backup of the car;" + kept);
    return backup;
}

void PatchCarFile(const std::string& gameFolder, const std::string& carFileName, PatchMode mode)
{
    CarFolderSession folder(gameFolder);
    PatchCarFile(folder, carFileName, mode);
}

void PatchCarFile(CarFolderSession& folder, const std::string& carFileName, PatchMode mode)
{
    using Kind = FileServices::EntryKind;
    const std::string backup = CheckedBackup(folder, carFileName);
    folder.RemoveLeftovers();

    Kind kind = Kind::Unknown;
    if (folder.Exact(carFileName, kind) && (kind == Kind::Folder || kind == Kind::Other))
        throw EInOutError(IoCode::AccessDenied);
    if (backup.empty()) {
        // A car shorter than its name field would leave a backup that is none.
        CopyOutcome outcome =
            CopyFileIntoPlace(folder, carFileName, BackupFileName(carFileName), false, NameFieldLength);
        if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
        if (outcome.stage == CopyOutcome::Stage::PlaceDestination && outcome.code == 183)
            throw CarDataError("No backup could be made (something appeared at " + BackupFileName(carFileName) +
                               "), so the car was not changed");
        if (!outcome.Succeeded())
            throw CarDataError("No backup could be made (" + IoErrorText(outcome.code) +
                               "), so the car was not changed");
    }

    RecordFile file;
    file.Open(folder.PathOf(carFileName), 1, kind);
    const PatchTable& table = PatchTableOf(mode);
    // Runs of neighbouring positions are written one after another from a
    // single seek; every write moves on by one byte.
    std::uint64_t position = UINT64_MAX;
    for (std::uint32_t target : table.positions) {
        if (target != position) file.Seek(target);
        file.Write(&table.value, 1);
        position = target + 1;
    }
    file.Close();
}
