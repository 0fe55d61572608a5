#include "CarRestore.h"

#include "CarDataFiles.h"

void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName)
{
    const std::string backupPath = BackupFilePath(gameFolder, carFileName);
    const std::string carPath = CarFilePath(gameFolder, carFileName);

    CopyOutcome outcome = CopyFileIntoPlace(backupPath, carPath, true);
    // A backup that cannot be opened is missing or held by another program:
    // nothing has changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    // The backup is then the only copy of the car's original bytes.
    if (!outcome.Succeeded())
        throw CarDataError("The car could not be restored (" + IoErrorText(outcome.code) +
                           "), so its backup was kept");
    RecordFile::Erase(backupPath);
}
