#include "CarRestore.h"

#include "CarDataFiles.h"
#include "CarPatcher.h"

void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName)
{
    CarFolderSession folder(gameFolder);
    RestoreCarFile(folder, carFileName);
}

void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName)
{
    const std::string backup = CheckedBackup(folder, carFileName);
    if (backup.empty()) throw EInOutError(IoCode::FileNotFound);
    folder.RemoveLeftovers();

    CopyOutcome outcome = CopyFileOver(folder, backup, carFileName);
    // A backup that cannot be opened is held by another program: nothing has
    // changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    // The backup is then the only copy of the car's original bytes.
    if (!outcome.Succeeded())
        throw CarDataError("The car could not be restored (" + IoErrorText(outcome.code) +
                           "), so its backup was kept");
    RecordFile::Erase(folder.PathOf(backup));
    folder.Removed(backup);
}
