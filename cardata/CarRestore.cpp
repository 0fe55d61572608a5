#include "CarRestore.h"

#include "CarDataFiles.h"
#include "CarPatcher.h"

namespace {

// The copy back: the backup's name as on disk once the car holds its bytes.
std::string CopyBack(CarFolderSession& folder, const std::string& carFileName, Durability durability)
{
    const std::string backup = CheckedBackup(folder, carFileName);
    if (backup.empty()) throw EInOutError(IoCode::FileNotFound);
    folder.RemoveLeftovers();

    CopyOutcome outcome = CopyFileOver(folder, backup, carFileName, durability);
    // A backup that cannot be opened is held by another program: nothing has
    // changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    // The backup is then the only copy of the car's original bytes.
    if (!outcome.Succeeded())
        throw CarDataError("The car could not be restored (" + IoErrorText(outcome.code) +
                           "), so its backup was kept");
    return backup;
}

void EraseBackup(CarFolderSession& folder, const std::string& backup)
{
    RecordFile::Erase(folder.PathOf(backup));
    folder.Removed(backup);
}

}  // namespace

void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName)
{
    CarFolderSession folder(gameFolder);
    RestoreCarFile(folder, carFileName);
}

void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName)
{
    EraseBackup(folder, CopyBack(folder, carFileName, Durability::Now));
}

std::vector<std::string> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames)
{
    std::vector<std::string> backups(carFileNames.size());
    return InTwoSteps(
        folder, carFileNames.size(),
        [&](std::size_t i, Durability durability) {
            backups[i] = CopyBack(folder, carFileNames[i], durability);
            return true;
        },
        [&](std::size_t i) { EraseBackup(folder, backups[i]); }, "The restored car could not be put on disk",
        ", so its backup was kept");
}
