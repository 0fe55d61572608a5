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

void PatchCarFile(const std::string& gameFolder, const std::string& carFileName, PatchMode mode)
{
    const std::string backupPath = BackupFilePath(gameFolder, carFileName);
    const std::string carPath = CarFilePath(gameFolder, carFileName);

    // Whatever lies at the backup's name is the backup and stays as it is.
    if (!FileExists(backupPath)) {
        CopyOutcome outcome = CopyFileIntoPlace(carPath, backupPath, false);
        if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
        if (!outcome.Succeeded())
            throw CarDataError("No backup could be made (" + IoErrorText(outcome.code) +
                               "), so the car was not changed");
    }

    RecordFile file;
    file.Open(carPath, 1);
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
