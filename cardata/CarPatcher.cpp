#include "CarPatcher.h"

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarLook.h"
#include "CarModes.h"
#include "CopyBatch.h"
#include "LetterCase.h"
#include "PrintableText.h"
#include "SafeCopy.h"

#include <algorithm>
#include <unordered_map>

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

// Why no backup could be made, from the copy that would have made it.
std::string NoBackupMade(const CarLook& look, const CopyOutcome& outcome)
{
    if (outcome.stage == CopyOutcome::Stage::PlaceDestination && outcome.code == IoCode::AlreadyExists)
        return "No backup could be made (something appeared at " + PrintableText(look.backupName) +
               "), so the car was not changed";
    return "No backup could be made (" + IoErrorText(outcome.code) + "), so the car was not changed";
}

// The cars of a batch backed up so far, by their file where their look
// needed it: a later car of the same file is refused, as that backup, not
// yet placed, keeps the one file's original.
class BackedUpFiles {
public:
    void Refuse(CarLook& look) const
    {
        if (!look.identified || !look.sharesWith.empty()) return;
        const auto [first, last] = byIndex_.equal_range(look.file.index);
        for (auto it = first; it != last; ++it) {
            const CarLook& earlier = *it->second;
            if (earlier.file.volume != look.file.volume || earlier.side != look.side || earlier.entry == look.entry ||
                SameIgnoringCase(earlier.car, look.car))
                continue;
            look.sharesWith = earlier.entry;
            look.sharesBackup = earlier.backup.name;
            throw CarSharesFileError(look);
        }
    }
    void Add(const CarLook& look)
    {
        if (look.identified && look.backup.kind == BackupLook::Kind::Backup) byIndex_.emplace(look.file.index, &look);
    }

private:
    std::unordered_multimap<std::uint64_t, const CarLook*> byIndex_;
};

// The backup once, before anything of the car is written; with a batch, the
// new backup waits in it for its name. The look then tells of the backup.
void BackUp(CarFolderSession& folder, CarLook& look, CopyBatch* batch)
{
    using Kind = FileServices::EntryKind;
    CheckBackup(folder, look);
    // The car that the game reads is changed, and its own backup goes beside
    // it, whatever the other side holds.
    CarFolderSession& side = SideFolder(folder, look.side);
    side.RemoveLeftovers();

    const Kind kind = look.KnownKind();
    if (kind == Kind::Folder || kind == Kind::Other) throw EInOutError(IoCode::AccessDenied);
    if (!look.backup.name.empty()) return;
    // A car shorter than its name field would leave a backup that is none.
    CopyOutcome outcome =
        CopyFileIntoPlace(side, look.car, look.backupName, false, NameFieldLength, CopyEnds{kind}, batch);
    if (outcome.stage == CopyOutcome::Stage::OpenSource) throw EInOutError(outcome.code);
    if (!outcome.Succeeded()) throw CarDataError(NoBackupMade(look, outcome), outcome.code);
    look.backup.kind = BackupLook::Kind::Backup;
    look.backup.name = look.backupName;
    look.backup.perUser = look.side == CarSide::PerUser && folder.Copies();
    look.backupKind = Kind::Regular;
}

void WritePatch(const CarFolderSession& folder, const CarLook& look, PatchMode mode)
{
    PatchedCar car;
    Check(fsv::OpenReadWrite(SideFolder(folder, look.side).PathOf(look.car), car.handle, look.KnownKind()));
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
    CarLook look = LookAtCar(folder, carFileName);
    BackUp(folder, look, nullptr);
    WritePatch(folder, look, mode);
}

std::vector<CarFailure> PatchCarFiles(CarFolderSession& folder, const std::vector<std::string>& carFileNames,
                                      PatchMode mode, std::vector<CarLook>* looks)
{
    // Each car's look, taken at its first step, serves its second and what
    // the caller prints of it.
    std::vector<CarLook> taken(carFileNames.size());
    BackedUpFiles backedUp;
    std::vector<CarFailure> failures = CopyAllThenFinishEach(
        carFileNames.size(),
        [&](std::size_t i, CopyBatch* batch) {
            taken[i] = LookAtCar(folder, carFileNames[i]);
            backedUp.Refuse(taken[i]);
            BackUp(folder, taken[i], batch);
            backedUp.Add(taken[i]);
        },
        [&](std::size_t i) { WritePatch(folder, taken[i], mode); },
        [&](std::size_t i, const CopyOutcome& outcome) { return NoBackupMade(taken[i], outcome); },
        "The backups could not be put on disk", ", so the car was not changed");
    if (looks) *looks = std::move(taken);
    return failures;
}
