#pragma once
// One run's cars, as the window and the command line both see them: the game
// folder, the rows with the car files they stand for, and the update and
// restore of the car in a row. No toolkit: a window shows the rows through a
// ShownRows of its own, a command line prints them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarPatcher.h"
#include "CarState.h"
#include "LetterCase.h"

class CarFolderSession;

class GameCars {
public:
    // The hint for an action asked for while no row is selected.
    static constexpr const char* NoCarSelected = "Select a car in the list first";
    // The hint in its place while no game is open (the dialog cancelled, or
    // a game with no car folder), where there is no car to select.
    static constexpr const char* NoGameOpen =
        "No game is open: start Quendrix again and choose the game's Porsche.exe";

    GameCars();
    ~GameCars();
    GameCars(const GameCars&) = delete;
    GameCars& operator=(const GameCars&) = delete;

    // Lists the cars of gameFolder (as GameFolder or GameFolderOfPath gives
    // it), each row also going to shown as it is read. An I/O error ends the
    // scan at the failing car and passes on; the rows before it stay. The car
    // folder is locked for the scan alone, and each later step locks it for
    // itself. A new scan starts the rows and CarFiles afresh, so that the two
    // always match.
    void Scan(const std::string& gameFolder, ShownRows* shown = nullptr);

    // A run that keeps the car folder of gameFolder from its list to its last
    // change (the command line): no other run can change a car in between.
    // Fails with a CarDataError when another run keeps the folder beyond the
    // wait. Returns 0 when the car folder exists, else the code of the look.
    int Hold(const std::string& gameFolder);
    // The scan of the held folder, as above.
    void Scan(ShownRows* shown = nullptr);

    const std::string& GameFolder() const noexcept { return gameFolder_; }
    const std::vector<std::string>& Rows() const noexcept { return rows_.names; }
    // The car file the scan stopped at; empty when it ran to its end.
    const std::string& FailedCarFile() const noexcept { return failedCarFile_; }
    // How many car entries the folder lists after the one the scan stopped at.
    int NotReached() const noexcept { return notReached_; }
    // Why the scan stopped and what it left out, to follow the name of the
    // car it stopped at ("Read beyond end of file; the list stopped at this
    // car: 3 cars were not listed, this one and the 2 after it"); empty when
    // it ran to its end.
    std::string ScanStopText() const;

    // True once a scan or a hold found the game's car folder.
    bool GameOpen() const noexcept;
    // The car file of a row counted from 0; a row of no car (-1 for none
    // selected) throws CarDataError(NoCarSelected), or NoGameOpen while no
    // game is open, so nothing is touched.
    const std::string& CarFileOfRow(int row) const;
    // The row a car file name finds, letter case aside, an exact spelling
    // winning.
    struct FoundRow {
        // Several: rows that differ in letter case only, none exactly.
        enum class Match { One, None, Several };
        Match match = Match::None;
        int row = 0;  // from 0, for One
    };
    FoundRow RowOfCarFile(const std::string& carFileName) const;

    // The car of a row (from 0) updated or restored; a failure throws.
    void Update(int row, PatchMode mode) const;
    void Restore(int row) const;
    // True when the car of the row was changed since its last restore.
    bool HasBackup(int row) const;
    // The cars a restore of every car takes: each listed car with a backup,
    // in row order, then each car that no row lists while its backup is there
    // (UnlistedCarsWithBackups).
    struct ChangedCar {
        std::optional<int> row;  // from 0; none for a car that no row lists
        std::string file;
    };
    std::vector<ChangedCar> ChangedCars() const;

    // Several cars at the cost of one sync for all, by car file name: the
    // answer holds each car's failure in the order given, none for a car
    // that was done. A restore also brings back a car whose file is gone.
    // looks, where given, receives each car's look as its steps left it, for
    // what is told of it after.
    std::vector<CarFailure> Update(const std::vector<std::string>& carFiles, PatchMode mode,
                                   std::vector<CarLook>* looks = nullptr) const;
    std::vector<CarFailure> Restore(const std::vector<std::string>& carFiles,
                                    std::vector<CarLook>* looks = nullptr) const;
    // The look at a car now (LookAtCar): its sides, its placing, its backup.
    CarLook Look(const std::string& carFile) const;
    // What stands at a car's backup name, judged as the update and the restore judge it.
    BackupLook BackupState(const std::string& carFile) const;
    // How the car file differs from its backup.
    CarState StateOf(const std::string& carFile) const;
    // The modes whose bytes stand in the backup a restore would bring back.
    std::vector<PatchMode> ModesInBackup(const std::string& carFile) const;
    // The car's name as a list shows it, read from its file now; throws EInOutError.
    std::string ShownNameOfCarFile(const std::string& carFile) const;
    // A plain car name of the car folder that no row stands for while its
    // backup is there, a per-user copy of either counting as the file: its
    // file is gone, or the scan stopped before it or at it (a car cut short
    // whose name field cannot be read), so that a restore can still reach it.
    bool IsUnlistedWithBackup(const std::string& carFile) const;
    // Every such car, named after its backup, in listing order.
    std::vector<std::string> UnlistedCarsWithBackups() const;

    // The tip of a row: its car file and the car's state in words, worked out
    // now; empty for a row of no car. In the file system's 8-bit text, as
    // the car file names are.
    std::string TipOfRow(int row) const;

    // Filled by the scan; row r is slot r + 1.
    CarFileTable CarFiles;
    int CarCount = 0;

private:
    void ScanStep(ShownRows* shown);
    // The folder every look goes through: the run's locked one, or the
    // unlocked one where the run locks the folder only for its changes.
    const CarFolderSession& FolderToRead() const;
    // The folder locked, as a change and a listing need it: the run's, or
    // one locked in lockedHere for this step alone.
    CarFolderSession& LockedFolder(std::unique_ptr<CarFolderSession>& lockedHere) const;
    std::string gameFolder_;
    // The run's hold, or its peek between the steps that hold for themselves.
    std::unique_ptr<CarFolderSession> folder_;
    bool Holds() const noexcept { return folder_ && !folder_->Unlocked(); }
    CarRows rows_;
    std::string failedCarFile_;
    std::string scanFailure_;
    int notReached_ = 0;
};
