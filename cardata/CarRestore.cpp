#include "CarRestore.h"

#include "CarFolder.h"
#include "CarLook.h"
#include "CopyBatch.h"
#include "SafeCopy.h"

namespace {

// What the second step needs: the backup to erase and the folder it lies in.
struct CopiedBack {
    CarSide side = CarSide::Real;
    std::string backup;
    bool otherSide = false;
};

// The backup is then the only copy of the car's original bytes.
std::string NotRestored(const CopyOutcome& outcome)
{
    return "The car could not be restored (" + IoErrorText(outcome.code) + "), so its backup was kept";
}

// A backup goes back into the file beside it, in its own folder (real or
// per-user): a car with no backup of its own is never touched, even where the
// other folder has one.
CopiedBack CopyBack(CarFolderSession& folder, const CarLook& look, CopyBatch* batch)
{
    CheckBackup(folder, look);
    const bool otherSide = look.backup.name.empty() && look.backup.otherSide;
    const CarLook there = otherSide ? LookAtCarOn(folder, look.car, look.side == CarSide::Real ? CarSide::PerUser
                                                                                                : CarSide::Real)
                                    : look;
    if (otherSide) CheckBackup(folder, there);
    if (there.backup.name.empty()) throw EInOutError(IoCode::FileNotFound);
    CarFolderSession& side = SideFolder(folder, there.side);
    side.RemoveLeftovers();
    // The car as the backup's folder spells it, or made anew there.
    const std::string car = there.entry.empty() ? there.car : there.entry;
    const CopyEnds ends{there.backupKind, !there.entry.empty(), there.entryKind};

    CopyOutcome outcome = CopyFileOver(side, there.backup.name, car, ends, batch);
    // A backup that cannot be opened is held by another program: nothing has
    // changed, and the erase would only fail the same way.
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    if (!outcome.Succeeded()) throw CarDataError(NotRestored(outcome), outcome.code);
    return {there.side, there.backup.name, otherSide};
}

// The look is brought up to date with the car as the restore left it, with no
// backup in either folder.
void EraseBackup(CarFolderSession& folder, const CopiedBack& copied, CarLook& look)
{
    CarFolderSession& side = SideFolder(folder, copied.side);
    if (const int code = FileServices::Erase(side.PathOf(copied.backup))) throw EInOutError(code);
    side.Removed(copied.backup);
    const bool onCopies = copied.side == CarSide::PerUser && folder.Copies();
    if (onCopies) look.placing = Placing::PerUser;
    else if (look.placing == Placing::None) look.placing = Placing::Real;
    if (onCopies || look.entry.empty()) {
        look.side = copied.side;
        look.entry = look.car;
        look.entryKind = FileServices::EntryKind::Regular;
    }
    if (copied.otherSide) look.otherBackup.clear();
    look.backup = BackupLook{};
    look.backup.otherSide = !look.otherBackup.empty();
    look.backupKind = FileServices::EntryKind::Unknown;
}

}  // namespace

void RestoreCarFile(const std::string& gameFolder, const std::string& carFileName)
{
    CarFolderSession folder(gameFolder);
    RestoreCarFile(folder, carFileName);
}

void RestoreCarFile(CarFolderSession& folder, const std::string& carFileName)
{
    CarLook look = LookAtCar(folder, carFileName);
    EraseBackup(folder, CopyBack(folder, look, nullptr), look);
}

std::vector<CarFailure> RestoreCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                        std::vector<CarLook>* looks)
{
    // Each car's look, taken at its first step, serves its second and what
    // the caller prints of it.
    std::vector<CarLook> taken(carFileNames.size());
    std::vector<CopiedBack> backups(carFileNames.size());
    std::vector<CarFailure> failures = CopyAllThenFinishEach(
        carFileNames.size(),
        [&](std::size_t i, CopyBatch* batch) {
            taken[i] = LookAtCar(folder, carFileNames[i]);
            backups[i] = CopyBack(folder, taken[i], batch);
        },
        [&](std::size_t i) { EraseBackup(folder, backups[i], taken[i]); },
        [](std::size_t, const CopyOutcome& outcome) { return NotRestored(outcome); },
        "The restored car could not be put on disk", ", so its backup was kept");
    if (looks) *looks = std::move(taken);
    return failures;
}
