#pragma once
// The car folder held for one operation, and the index of its listing by
// name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FileServices.h"

// How long a run waits for another that works on the same car folder.
constexpr unsigned CarFolderWaitMilliseconds = 3000;

// One operation's hold on a car folder: while it lives no other run of
// Quendrix (window or command line) works on that folder, and the folder's
// listing, read once, answers every look-up by name whatever its letter case.
// A missing car folder is no error here; the work on it fails with its code.
// Where this system keeps per-user copies of the car folder's files
// (PerUserCopiesFolder), they are listed once too, as a folder of their own
// (Copies), held after the real folder, as any run named by their own path
// holds them. The game's executable beside the car folder carries a hold that
// the Linux build and the Windows build under Wine both see.
class CarFolderSession {
public:
    // Fails with a CarDataError when another run keeps the folder beyond the
    // wait, when the folder's path is over the system's limit, or when the
    // per-user copies' folder is there but cannot be listed.
    explicit CarFolderSession(const std::string& gameFolder);
    // The same with the per-user copies looked for in copiesFolder instead
    // (none where it is empty or does not exist), whatever the system.
    CarFolderSession(const std::string& gameFolder, const std::string& copiesFolder);
    // The car folder unlocked and unlisted: every question by name goes to
    // the file system by path (FindEntry), no twins are seen, and nothing is
    // changed through it. For the looks of a run that locks the folder only
    // for its changes (the window's).
    struct UnlockedByPath {};
    CarFolderSession(UnlockedByPath, const std::string& gameFolder);
    bool Unlocked() const noexcept { return peeked_; }
    ~CarFolderSession();
    CarFolderSession(const CarFolderSession&) = delete;
    CarFolderSession& operator=(const CarFolderSession&) = delete;

    const std::string& GameFolder() const noexcept { return gameFolder_; }
    // 0 when the car folder exists, otherwise the code of the failed look.
    int FolderCode() const noexcept { return folderCode_; }
    // The path of an entry of the car folder.
    std::string PathOf(const std::string& name) const { return folder_ + name; }
    // The car folder as it lies on disk, with its separator at the end.
    const std::string& Folder() const noexcept { return folder_; }

    // The car files (IsCarFileName) of this folder alone, in listing order.
    const std::vector<FileServices::Entry>& Cars() const noexcept { return cars_; }
    // The car files the game sees: this folder's and its per-user copies' in
    // listing order, a copy standing for the real car of its name but for
    // letter case.
    const std::vector<FileServices::Entry>& SeenCars() const noexcept { return copies_ ? seenCars_ : cars_; }

    // The per-user copies of this folder's files; null where there are none.
    CarFolderSession* Copies() const noexcept { return copies_.get(); }
    // The folder whose file the game reads for a name: the copies' where
    // they have one in any letter case, else this one.
    const CarFolderSession& Holding(const std::string& name) const;
    // The entry that the game reads for a name (Find in the holding folder);
    // empty when there is none.
    std::string Seen(const std::string& name) const { return Holding(name).Find(name); }
    // Every entry of the folder, in listing order.
    const std::vector<FileServices::Entry>& Listing() const noexcept { return listing_; }

    // What the folder knows of a name, in one look at its index (a peek: at
    // the file system, by path).
    struct Named {
        // The entry whose name equals the name but for letter case: the exact
        // one first, else the first in listing order; empty when there is none.
        std::string found;
        // found's kind as the listing gave it (a peek: as the file system tells it).
        FileServices::EntryKind kind = FileServices::EntryKind::Unknown;
        // The other entries equal to found but for letter case, in listing order.
        std::vector<std::string> twins;
        // found's number on the volume as the listing gave it; 0 where it gave none.
        std::uint64_t serial = 0;
    };
    Named LookUp(const std::string& name) const;
    // The kind of the entry of exactly that name; false when there is none.
    bool Exact(const std::string& name, FileServices::EntryKind& kind) const;
    // Find of LookUp.
    std::string Find(const std::string& name) const { return LookUp(name).found; }

    // What tells whether a file is one of the folder's backups (IsBackupFileName,
    // no folder) under another name. Backups only: what this run makes is
    // a file new to the folder, which no other name leads to.
    // False when the listing holds no backup at all; true for a peek.
    bool MayHoldBackups() const noexcept { return peeked_ || backupCount_ > 0; }
    // True when a backup of the listing has that serial (Named::serial, not 0).
    bool IsBackupSerial(std::uint64_t serial) const { return backupSerials_.count(serial) > 0; }
    // A backup of the folder, still there, that is the very file identity
    // names; empty for none. The backups' identities are asked once per held
    // folder (a peek asks every time).
    std::string BackupThatIs(const FileServices::FileIdentity& identity) const;
    // Whether a car's file may also be another car's, by what the listing
    // told of it: where the listing numbers the files, only a car that is no
    // regular file, one whose number another car shares, or any car beside a
    // link can be; where it numbers none (Windows), only a car of a folder
    // that holds a backup is looked at, since only a car with a backup makes
    // a car of its file one to refuse. False when unlocked, as nothing is
    // changed then.
    bool MayShareCarFile(FileServices::EntryKind kind, std::uint64_t serial) const;
    // The cars still standing, but except, that have a backup and whose file
    // is that of identity, in the order of their names. The cars with a
    // backup are looked at once; after this run changed a car or a backup,
    // only the cars of that name are looked at again, so that a batch costs
    // one look per car it changes.
    std::vector<std::string> CarsWithBackupThatAre(const FileServices::FileIdentity& identity,
                                                   const std::string& except) const;

    // Keeps the listing true to what this run did.
    void Added(const std::string& name, FileServices::EntryKind kind);
    void Removed(const std::string& name);

    // A new temporary file of this run's own, opened; its name is in name.
    // It is never a car file's name and it fits any name limit.
    int CreateTemporary(std::string& name, FileServices::Handle& handle,
                        const FileServices::Kept* like = nullptr);
    // Deletes what killed runs left of their temporary files; safe while the
    // folder is held, since no other run of ours can be writing them.
    void RemoveLeftovers();

private:
    // The folder of the per-user copies, locked after the real one and
    // listed; not made when it does not exist.
    struct LockedCopies {};
    CarFolderSession(LockedCopies, const std::string& resolvedFolder);
    // The per-user copies of an unlocked folder, unlocked too.
    struct UnlockedCopies {};
    CarFolderSession(UnlockedCopies, const std::string& folder);
    void Open(const std::string* copiesFolder);
    void Index();
    std::string gameFolder_;
    std::string folder_;
    std::unique_ptr<CarFolderSession> copies_;
    std::vector<FileServices::Entry> seenCars_;
    int folderCode_ = 0;
    FileServices::Handle lock_ = FileServices::InvalidHandle;
    bool leftoversRemoved_ = false;
    bool peeked_ = false;
    std::vector<FileServices::Entry> listing_;
    std::vector<FileServices::Entry> cars_;
    // The index by name: one slot per entry of the listing, then one per name
    // added since; the slots of one folded name are chained in listing order.
    struct Slot {
        FileServices::EntryKind kind;
        std::int32_t next;  // -1 at the end of its chain
        bool gone;
    };
    const std::string& NameOf(std::int32_t slot) const;
    std::int32_t FirstSlot(const std::string& folded) const;
    std::vector<Slot> slots_;
    std::vector<std::string> added_;
    std::unordered_map<std::string, std::int32_t> firstByFolded_;
    std::size_t backupCount_ = 0;
    std::unordered_set<std::uint64_t> backupSerials_;
    struct KnownBackup {
        std::uint64_t volume;
        std::string name;
    };
    // By the file's index, so that each car is compared at the cost of one.
    mutable std::unordered_multimap<std::uint64_t, KnownBackup> backupIdentities_;
    mutable bool backupsLooked_ = false;
    std::size_t linkedCars_ = 0;
    std::unordered_set<std::uint64_t> sharedCarSerials_;
    struct KnownCar {
        std::uint64_t volume;
        std::uint64_t index;
        std::string name;
    };
    // The cars with a backup by their folded name, and those names by the
    // cars' file index.
    void LookAtCarsOf(const std::string& folded) const;
    mutable std::unordered_map<std::string, std::vector<KnownCar>> carsByFolded_;
    mutable std::unordered_multimap<std::uint64_t, std::string> foldedByIndex_;
    mutable bool carsLooked_ = false;
    // Folded car names whose car or backup this run changed since the look.
    mutable std::unordered_set<std::string> staleCars_;
    void Changed(const std::string& name);
};

// True for a name that CreateTemporary gives, in this run or any other.
bool IsPrivateTemporaryName(const std::string& name);
