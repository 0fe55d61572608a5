#pragma once
// Where the game's opponent car files lie, how their paths and backups are
// named, and the file steps the car data work is made of.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CarFailure.h"
#include "FileServices.h"
#include "LetterCase.h"
#include "VirtualStore.h"

// Length of a car file's name field, from which its display name is made.
constexpr std::size_t NameFieldLength = 30;

// The game folder of the executable a dialog named: the path up to and
// including its last separator, as it stands.
std::string GameFolder(const std::string& dialogFileName);
// The game folder a typed path means: the folder itself where the path names
// one (with a separator added where it ends without), otherwise the folder of
// the executable it names, as GameFolder cuts it. A bare file name means the
// current folder, never the root that an empty game folder would lead to.
std::string GameFolderOfPath(const std::string& gameOrExecutable);
// A GAME typed on a command line (the game folder or its executable) made
// full as the system takes it (FullPath) into full: 0 when it names an
// existing folder or file, FilenameTooLong for a path over the system's
// limit, FileNotFound for one that names nothing; never the current folder.
int ResolveGame(const std::string& typed, std::string& full);
// What follows the quoted GAME in the error of a ResolveGame that failed.
const char* UnresolvedGameText(int code);
// The executable's path that an open dialog would have answered for a GAME
// that ResolveGame resolved: the Porsche.exe of a folder, a file as named,
// so that GameFolder cuts the same game folder that GameFolderOfPath gives.
std::string GameExecutablePath(const std::string& resolvedGame);
// Path texts joined as they stand, nothing is normalised.
std::string CarFolder(const std::string& gameFolder);
// The car folder of a game folder as a user reads it: without the doubled
// separator at the join and without the closing one.
std::string ShownCarFolder(const std::string& gameFolder);
std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName);
std::string BackupFileName(const std::string& carFileName);
// Its inverse: the car file name whose backup is backupName ("ais" in place
// of "OLD"), for a name ending in ".OLD" in any letter case; empty otherwise.
std::string CarFileNameOfBackup(const std::string& backupName);
std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName);

bool FileExists(const std::string& path);

// Size of the one block buffer a copy takes.
constexpr std::size_t CopyBlockSize = 16384;

// How a copy ended: which step stopped it, with the system's code.
struct CopyOutcome {
    enum class Stage { Done, OpenSource, CreateDestination, ReadSource, WriteDestination, PlaceDestination };
    Stage stage = Stage::Done;
    int code = 0;
    bool Succeeded() const noexcept { return stage == Stage::Done; }
};

// When the data of a copy that a later step depends on reaches the disk:
// before the copy answers, or with the batch it joins, which the caller ends
// with FileServices::SyncBatch before the copy takes its name.
enum class Durability { Now, InBatch };

// The copy between two open files, block by block from the start of from
// into to at its position (to invalid where its creation failed with
// createCode): the end cut where asked, the source's last-write time (even
// seconds), the data settled where durability is given, then to's close and
// from's. Raises no I/O error; an out-of-memory failure for the buffer
// passes on with both closed, after dropped, where given, has removed what
// the copy had made. facts: the look at from taken at its open, which also
// tells that it is at its start.
CopyOutcome CopyBetween(FileServices::Handle from, FileServices::Handle to, int createCode, bool cutAtEnd,
                        const std::function<void()>& dropped = {}, const Durability* durability = nullptr,
                        const FileServices::Facts* facts = nullptr);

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
    // A look at a car folder that holds nothing and lists nothing: every
    // question by name goes to the file system by path (FindEntry), no twins
    // are seen, and nothing is changed through it. For the looks of a run
    // that holds the folder only for its changes (the window's).
    struct Peek {};
    CarFolderSession(Peek, const std::string& gameFolder);
    bool Peeked() const noexcept { return peeked_; }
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
    struct CopiesTag {};
    // The folder of the per-user copies, listed and unheld; not made when it
    // does not exist.
    CarFolderSession(CopiesTag, const std::string& resolvedFolder);
    // The per-user copies of a peeked folder, peeked too.
    CarFolderSession(CopiesTag, Peek, const std::string& folder);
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
};

// True for a name that CreateTemporary gives, in this run or any other.
bool IsPrivateTemporaryName(const std::string& name);
// True for a car file's name: one that ends in ".ais", letter case not
// counting.
bool IsCarFileName(const std::string& name);
// True for a name that ends in ".OLD", letter case not counting, as every
// backup's does.
bool IsBackupFileName(const std::string& name);

// The copies of a batch of cars: each is written under its temporary name
// and handed to the batch, and none takes its name before the data of all of
// them is on disk, so that no name ever leads to bytes the disk may not hold.
class CopyBatch {
public:
    // The car of the batch that the copies handed on next belong to.
    void ForCar(std::size_t car) noexcept { car_ = car; }
    // A whole copy under its temporary name, to be moved to destination
    // (over it with replace) once the batch's data is on disk.
    void Defer(CarFolderSession& folder, std::string temporary, std::string destination, bool replace);

private:
    friend std::vector<CarFailure> InTwoSteps(std::size_t,
                                              const std::function<void(std::size_t, CopyBatch*)>&,
                                              const std::function<void(std::size_t)>&,
                                              const std::function<std::string(std::size_t, const CopyOutcome&)>&,
                                              const std::string&, const std::string&);
    struct Pending {
        CarFolderSession* folder;
        std::string temporary;
        std::string destination;
        bool replace;
        std::size_t car;
    };
    std::vector<Pending> pending_;
    std::size_t car_ = 0;
};

// Work on several cars of one held folder in two steps: first(i, batch) for
// every car, whose copies wait in the batch; then the data of all copies is
// put on disk, each copy takes its name, the names are put on disk, and only
// then second(i) runs for each car whose first step went well. One car alone
// goes without a batch (batch null), each copy synced as it is made.
// The answer holds each car's failure, none for a car that came through: a
// copy that could not take its name fails its car with notPlaced's text and
// the copy's code; where the batch cannot be synced, notOnDisk followed by
// the system's text in brackets and then tail, with the system's code, is the
// failure of every car still standing.
std::vector<CarFailure> InTwoSteps(std::size_t count,
                                   const std::function<void(std::size_t, CopyBatch*)>& first,
                                   const std::function<void(std::size_t)>& second,
                                   const std::function<std::string(std::size_t, const CopyOutcome&)>& notPlaced,
                                   const std::string& notOnDisk, const std::string& tail);

// What the look at a car told of a copy's two entries, so that the copy asks
// the folder's index nothing again: the kind the listing gave the source
// (Unknown where it gave none), and whether an entry of exactly the
// destination's name is there, of which kind.
struct CopyEnds {
    FileServices::EntryKind source = FileServices::EntryKind::Unknown;
    bool destination = false;
    FileServices::EntryKind destinationKind = FileServices::EntryKind::Unknown;
};

// A copy that is complete or absent: written under a temporary file of the
// run's own beside the destination, which it takes only once it is whole and
// on disk; without replace only when no entry of that name has appeared, and
// as private as its source (its permissions, owner and attributes); with
// replace taking over the replaced file's (a read-only one is refused). A
// failed copy leaves no temporary file. A source shorter than minimumSize
// fails at its open with IoCode::ReadBeyondEnd. Both names are entries of
// the session's car folder. With a batch, the whole copy waits in it for its
// name (CopyBatch). ends: what the caller's look told of the two entries.
CopyOutcome CopyFileIntoPlace(CarFolderSession& folder, const std::string& sourceName,
                              const std::string& destinationName, bool replace, std::uint64_t minimumSize,
                              const CopyEnds& ends, CopyBatch* batch = nullptr);

// Copies source over destination as a whole new file (CopyFileIntoPlace with
// replace). A destination that is a link keeps its link, and one with other
// names (hard links) keeps them: the bytes go into the file they lead to,
// cut to the source's length, so every name of it gets them, and synced at
// once, batch or not, as that file may lie on another file system.
CopyOutcome CopyFileOver(CarFolderSession& folder, const std::string& sourceName,
                         const std::string& destinationName, const CopyEnds& ends, CopyBatch* batch = nullptr);
