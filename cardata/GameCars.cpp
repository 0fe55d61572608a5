/*
 * Keeps the car list of one game folder: a row name per car in rows_ and the car files in
 * CarFiles, whose slots count from 1 while rows count from 0, with CarCount cars in both. Every
 * scan and change goes through LockedFolder, which uses the held session or opens one by path for
 * that call alone, kept alive by the caller's local pointer. Calls that only read go through
 * FolderToRead, which throws when there is no session. What a stopped scan leaves (failedCarFile_,
 * notReached_, scanFailure_) decides ScanStopText and which backed-up cars count as unlisted.
 */
#include "GameCars.h"

#include <algorithm>
#include <unordered_set>

#include "CarFailure.h"
#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarRestore.h"
#include "CarState.h"

namespace {

// A name that can only be a car file of the car folder itself.
bool IsPlainCarName(const std::string& car)
{
    // A separator or colon would let the name reach past the car folder, so any of them makes it
    // not plain.
    return IsCarFileName(car) && car.find('/') == std::string::npos && car.find('\\') == std::string::npos &&
           car.find(':') == std::string::npos;
}

}  // namespace

GameCars::GameCars() = default;
GameCars::~GameCars() = default;

void GameCars::Scan(const std::string& gameFolder, ShownRows* shown)
{
    // A folder held before is let go: this session now holds it step by step
    // and looks at it in between without a hold.
    folder_.reset();
    gameFolder_ = gameFolder;
    // Unlike Hold, gameFolder_ keeps the path as the caller wrote it.
    folder_ = std::make_unique<CarFolderSession>(CarFolderSession::UnlockedByPath{}, gameFolder);
    ScanStep(shown);
}

int GameCars::Hold(const std::string& gameFolder)
{
    folder_.reset();
    folder_ = std::make_unique<CarFolderSession>(gameFolder);
    // The folder is taken back from the session as it gives it, so later sessions by path use that
    // spelling.
    gameFolder_ = folder_->GameFolder();
    // A nonzero code still leaves folder_ set, but GameOpen then answers false.
    return folder_->FolderCode();
}

void GameCars::Scan(ShownRows* shown)
{
    if (!Holds()) throw CarDataError("No car folder is held");
    ScanStep(shown);
}

const CarFolderSession& GameCars::FolderToRead() const
{
    if (!folder_) throw CarDataError("No car folder is held");
    return *folder_;
}

CarFolderSession& GameCars::LockedFolder(std::unique_ptr<CarFolderSession>& lockedHere) const
{
    if (Holds()) return *folder_;
    lockedHere = std::make_unique<CarFolderSession>(gameFolder_);
    return *lockedHere;
}

void GameCars::ScanStep(ShownRows* shown)
{
    // The control is nulled by letGo's destructor on every way out, a throw included, so no row
    // list outlives the caller's control.
    rows_ = CarRows{{}, shown};
    // The control is the caller's, for this scan alone.
    struct LetGoOfControl {
        CarRows& rows;
        ~LetGoOfControl() { rows.control = nullptr; }
    } letGo{rows_};
    CarFiles = CarFileTable();
    CarCount = 0;
    failedCarFile_.clear();
    scanFailure_.clear();
    notReached_ = 0;
    // Whichever step failed, only the cars with both their row and their
    // slot stay, so a row never stands for another car's file.
    const auto keepWhole = [this] {
        // With 5 row names, CarCount 4 and 3 slots, kept is 3: the names shrink to 3 and the table
        // is rebuilt with slots 1 to 3.
        const int kept = std::min({static_cast<int>(rows_.names.size()), CarCount, CarFiles.Slots()});
        rows_.names.resize(static_cast<std::size_t>(kept));
        if (CarFiles.Slots() > kept) {
            CarFileTable table;
            for (int slot = 1; slot <= kept; ++slot) table.Store(slot, CarFiles[slot]);
            CarFiles = std::move(table);
        }
        CarCount = kept;
    };
    try {
        // own keeps a session opened for this scan alive until the scan ends.
        std::unique_ptr<CarFolderSession> own;
        ScanCarFiles(LockedFolder(own), rows_, CarFiles, CarCount, &failedCarFile_, &notReached_);
    } catch (const std::exception& error) {
        scanFailure_ = FailureText(error);
        keepWhole();
        // The list is trimmed before the error goes on, so the caller still sees a consistent
        // list.
        throw;
    } catch (...) {
        scanFailure_ = "An unexpected error occurred";
        keepWhole();
        throw;
    }
}

std::string GameCars::ScanStopText() const
{
    if (failedCarFile_.empty()) return {};
    const std::string& why = scanFailure_;
    // With notReached_ at 2 the text says 3 cars were not listed, this one and the 2 after it.
    if (notReached_ == 0) return why + "; the list stopped at this car, the last one: it was not listed";
    return why + "; the list stopped at this car: " + std::to_string(notReached_ + 1) +
           " cars were not listed, this one and the " + std::to_string(notReached_) + " after it";
}

bool GameCars::GameOpen() const noexcept
{
    return folder_ && folder_->FolderCode() == 0;
}

const std::string& GameCars::CarFileOfRow(int row) const
{
    // The message tells an empty list with an open game apart from no game at all.
    if (row < 0 || row >= CarCount) throw CarDataError(GameOpen() ? NoCarSelected : NoGameOpen);
    return CarFiles[row + 1];
}

GameCars::FoundRow GameCars::RowOfCarFile(const std::string& carFileName) const
{
    using Match = FoundRow::Match;
    FoundRow found;
    for (int row = 0; row < CarCount; ++row) {
        const std::string& file = CarFiles[row + 1];
        // An exact match ends the search at once; two matches that differ only in letter case give
        // Several, with the row of the later one.
        if (file == carFileName) return {Match::One, row};
        if (SameIgnoringCase(file, carFileName))
            found = {found.match == Match::None ? Match::One : Match::Several, row};
    }
    return found;
}

void GameCars::Update(int row, PatchMode mode) const
{
    const std::string& carFile = CarFileOfRow(row);
    std::unique_ptr<CarFolderSession> own;
    PatchCarFile(LockedFolder(own), carFile, mode);
}

void GameCars::Restore(int row) const
{
    const std::string& carFile = CarFileOfRow(row);
    std::unique_ptr<CarFolderSession> own;
    RestoreCarFile(LockedFolder(own), carFile);
}

bool GameCars::HasBackup(int row) const
{
    const std::string& carFile = CarFileOfRow(row);
    return ::HasBackup(FolderToRead(), carFile);
}

std::vector<GameCars::ChangedCar> GameCars::ChangedCars() const
{
    std::vector<ChangedCar> cars;
    // Each row costs a look at the folder through HasBackup.
    for (int row = 0; row < CarCount; ++row)
        if (HasBackup(row)) cars.push_back({row, CarFiles[row + 1]});
    // A listed car whose file went since the scan is there once, by its row.
    std::vector<std::string> unlisted = UnlistedCarsWithBackups();
    if (unlisted.empty()) return cars;
    std::unordered_set<std::string> listed;
    // Names are compared folded, so a backup whose car differs only in letter case is not listed
    // twice.
    for (int row = 0; row < CarCount; ++row) listed.insert(FoldedName(CarFiles[row + 1]));
    for (std::string& car : unlisted)
        if (!listed.count(FoldedName(car))) cars.push_back({std::nullopt, std::move(car)});
    return cars;
}

std::vector<CarFailure> GameCars::Update(const std::vector<std::string>& carFiles, PatchMode mode,
                                          std::vector<CarLook>* looks) const
{
    std::unique_ptr<CarFolderSession> own;
    return PatchCarFiles(LockedFolder(own), carFiles, mode, looks);
}

std::vector<CarFailure> GameCars::Restore(const std::vector<std::string>& carFiles,
                                           std::vector<CarLook>* looks) const
{
    std::unique_ptr<CarFolderSession> own;
    return RestoreCarFiles(LockedFolder(own), carFiles, looks);
}

CarLook GameCars::Look(const std::string& carFile) const { return LookAtCar(FolderToRead(), carFile); }

BackupLook GameCars::BackupState(const std::string& carFile) const { return Look(carFile).backup; }

CarState GameCars::StateOf(const std::string& carFile) const { return CarStateOf(FolderToRead(), carFile); }

std::vector<PatchMode> GameCars::ModesInBackup(const std::string& carFile) const
{
    return ::ModesInBackup(FolderToRead(), Look(carFile));
}

std::string GameCars::ShownNameOfCarFile(const std::string& carFile) const
{
    return ShownNameUtf8(ReadNameField(FolderToRead(), carFile));
}

bool GameCars::IsUnlistedWithBackup(const std::string& carFile) const
{
    if (!IsPlainCarName(carFile) || !folder_) return false;
    const CarLook look = Look(carFile);
    if (look.backup.name.empty() && look.otherBackup.empty()) return false;
    // A scan that ran to its end has a row for every car the game sees.
    return failedCarFile_.empty() ? look.placing == Placing::None : RowOfCarFile(carFile).match == FoundRow::Match::None;
}

std::vector<std::string> GameCars::UnlistedCarsWithBackups() const
{
    // The listing is the held folder's: a peek has none.
    if (!folder_) return {};
    std::unique_ptr<CarFolderSession> own;
    const CarFolderSession* folder = &LockedFolder(own);
    // The rows' cars, where the scan stopped short of some cars of the folder.
    std::unordered_set<std::string> listed;
    if (!failedCarFile_.empty())
        for (int row = 0; row < CarCount; ++row) listed.insert(FoldedName(CarFiles[row + 1]));
    std::vector<std::string> cars;
    // Copies() may be null, and such a side is skipped.
    const CarFolderSession* const sides[] = {folder, folder->Copies()};
    for (const CarFolderSession* side : sides) {
        if (!side) continue;
        for (const FileServices::Entry& entry : side->Listing()) {
            if (entry.kind == FileServices::EntryKind::Folder) continue;
            const std::string car = CarFileNameOfBackup(entry.name);
            if (car.empty()) continue;
            // A car that already has a row, or that the folder has seen, is reported by
            // ChangedCars through its row instead.
            if (failedCarFile_.empty() ? !folder->Seen(car).empty() : listed.count(FoldedName(car)) != 0) continue;
            // The backup must be the one the car's own backup name finds,
            // a per-user copy before the real file.
            const std::string backup = BackupFileName(car);
            // A stray backup-like name that the car's own lookup would not pick is left out.
            if (&folder->Holding(backup) == side && side->Find(backup) == entry.name) cars.push_back(car);
        }
    }
    return cars;
}

std::string GameCars::TipOfRow(int row) const
{
    // Out of range gives no tip instead of the error CarFileOfRow would throw.
    if (row < 0 || row >= CarCount) return {};
    return CarTipText(FolderToRead(), CarFiles[row + 1]);
}
