#include "CarRestore.h"

#include "CarDataFiles.h"
#include "CarPatcher.h"

namespace {

// What the copy back leaves for the step after it: the backup to erase, in
// the folder where it lies.
struct CopiedBack {
    CarFolderSession* side = nullptr;
    std::string backup;
};

// The backup is then the only copy of the car's original bytes.
std::string NotRestored(const CopyOutcome& outcome)
{
    return "The car could not be restored (" + IoErrorText(outcome.code) + "), so its backup was kept";
}

// The copy back: the backup's bytes into the file it was made from, on its
// own side, once that file holds them. A car whose own side has no backup
// while its other side has one gets nothing of it: that backup goes back
// into the file beside it, and the car's own file is never touched.
CopiedBack CopyBack(CarFolderSession& folder, const std::string& carFileName, CopyBatch* batch)
{
    CarFolderSession* side = &folder.SideOfCar(carFileName);
    BackupLook look = CheckedBackup(folder, carFileName);
    if (look.name.empty() && look.otherSide) {
        side = side == &folder ? folder.Copies() : &folder;
        look = CheckedBackup(folder, carFileName, side);
    }
    if (look.name.empty()) throw EInOutError(IoCode::FileNotFound);
    side->RemoveLeftovers();
    // The car as the backup's folder spells it, or made anew there.
    std::string car = side->Find(carFileName);
    if (car.empty()) car = carFileName;

    CopyOutcome outcome = CopyFileOver(*side, look.name, car, batch);
    // A backup that cannot be opened is held by another program: nothing has
    // changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    if (!outcome.Succeeded()) throw CarDataError(NotRestored(outcome));
    return {side, look.name};
}

void EraseBackup(const CopiedBack& copied)
{
    if (const int code = FileServices::Erase(copied.side->PathOf(copied.backup))) throw EInOutError(code);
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
    EraseBackup(CopyBack(folder, carFileName, nullptr));
}

std::vector<std::string> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames)
{
    std::vector<CopiedBack> backups(carFileNames.size());
    return InTwoSteps(
        carFileNames.size(),
        [&](std::size_t i, CopyBatch* batch) { backups[i] = CopyBack(folder, carFileNames[i], batch); },
        [&](std::size_t i) { EraseBackup(backups[i]); },
        [](std::size_t, const CopyOutcome& outcome) { return NotRestored(outcome); },
        "The restored car could not be put on disk", ", so its backup was kept");
}
