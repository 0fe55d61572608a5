#include "CarRestore.h"

#include "CarDataFiles.h"
#include "CarPatcher.h"

namespace {

// What the copy back leaves for the step after it: the backup to erase, in
// the folder where it lies, and the per-user copy of the car that would stand
// in front of the restored car, erased first.
struct CopiedBack {
    CarFolderSession* side = nullptr;
    std::string backup;
    std::string perUserCar;
};

// The backup is then the only copy of the car's original bytes.
std::string NotRestored(const CopyOutcome& outcome)
{
    return "The car could not be restored (" + IoErrorText(outcome.code) + "), so its backup was kept";
}

// The copy back: the backup's bytes into the car beside it, once the car holds them.
CopiedBack CopyBack(CarFolderSession& folder, const std::string& carFileName, CopyBatch* batch)
{
    const BackupLook look = CheckedBackup(folder, carFileName);
    if (look.name.empty()) throw EInOutError(IoCode::FileNotFound);
    const RestorePlan plan = PlanRestore(folder.PlacingOf(carFileName), PlacingOf(look));
    CarFolderSession& side = plan.intoPerUser ? *folder.Copies() : folder;
    side.RemoveLeftovers();
    // The car as the backup's folder spells it, or made anew there.
    std::string car = side.Find(carFileName);
    if (car.empty()) car = carFileName;

    CopyOutcome outcome = CopyFileOver(side, look.name, car, batch);
    // A backup that cannot be opened is held by another program: nothing has
    // changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    if (!outcome.Succeeded()) throw CarDataError(NotRestored(outcome));
    return {&side, look.name, plan.erasePerUserCar ? folder.Copies()->Find(carFileName) : std::string()};
}

void EraseBackup(CarFolderSession& folder, const CopiedBack& copied)
{
    if (!copied.perUserCar.empty()) {
        // Gone from disk before the backup goes, or the game would go on
        // reading the changed copy while the backup is no more.
        CarFolderSession& copies = *folder.Copies();
        int code = FileServices::Erase(copies.PathOf(copied.perUserCar));
        if (code == 0) {
            copies.Removed(copied.perUserCar);
            code = FileServices::SyncFolder(copies.Folder());
        }
        if (code != 0)
            throw CarDataError("The per-user copy of the car could not be removed (" + IoErrorText(code) +
                               "), so its backup was kept");
    }
    RecordFile::Erase(copied.side->PathOf(copied.backup));
    copied.side->Removed(copied.backup);
}

}  // namespace

void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName)
{
    CarFolderSession folder(gameFolder);
    RestoreCarFile(folder, carFileName);
}

void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName)
{
    EraseBackup(folder, CopyBack(folder, carFileName, nullptr));
}

std::vector<std::string> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames)
{
    std::vector<CopiedBack> backups(carFileNames.size());
    return InTwoSteps(
        carFileNames.size(),
        [&](std::size_t i, CopyBatch* batch) { backups[i] = CopyBack(folder, carFileNames[i], batch); },
        [&](std::size_t i) { EraseBackup(folder, backups[i]); },
        [](std::size_t, const CopyOutcome& outcome) { return NotRestored(outcome); },
        "The restored car could not be put on disk", ", so its backup was kept");
}
