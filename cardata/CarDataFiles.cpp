#include "CarDataFiles.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "PrintableText.h"

namespace fsv = FileServices;

namespace {

std::string Sep() { return std::string(1, fsv::Separator); }

std::string CarFolderTail()
{
    return Sep() + "GAMEDATA" + Sep() + "Simulation" + Sep() + "AICarData" + Sep();
}

}  // namespace

std::string GameFolder(const std::string& dialogFileName)
{
    return dialogFileName.substr(0, fsv::FolderPartLength(dialogFileName));
}

std::string GameFolderOfPath(const std::string& gameOrExecutable)
{
    if (fsv::FolderExists(gameOrExecutable)) {
        if (fsv::FolderPartLength(gameOrExecutable) == gameOrExecutable.size()) return gameOrExecutable;
        return gameOrExecutable + Sep();
    }
    std::string folder = GameFolder(gameOrExecutable);
    return folder.empty() ? std::string(".") + fsv::Separator : folder;
}

int ResolveGame(const std::string& typed, std::string& full)
{
    int code = fsv::FullPath(typed, full);
    if (code == 0 && (fsv::FolderExists(full) || fsv::FileExists(full))) return 0;
    // The kind's look tells a path too long from one that names nothing.
    fsv::EntryKind kind;
    if (code == 0) code = fsv::KindOf(full, kind);
    return code == IoCode::FilenameTooLong ? code : IoCode::FileNotFound;
}

const char* UnresolvedGameText(int code)
{
    return code == IoCode::FilenameTooLong ? "is a path too long for this system" : "does not exist";
}

std::string GameExecutablePath(const std::string& resolvedGame)
{
    const std::string folder = GameFolderOfPath(resolvedGame);
    if (fsv::FolderExists(resolvedGame)) return folder + "Porsche.exe";
    return folder + resolvedGame.substr(fsv::FolderPartLength(resolvedGame));
}

std::string CarFolder(const std::string& gameFolder) { return gameFolder + CarFolderTail(); }

std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + carFileName;
}

std::string BackupFileName(const std::string& carFileName)
{
    std::size_t keep = carFileName.size() > 3 ? carFileName.size() - 3 : 0;
    return carFileName.substr(0, keep) + "OLD";
}

std::string CarFileNameOfBackup(const std::string& backupName)
{
    if (!IsBackupFileName(backupName)) return {};
    return backupName.substr(0, backupName.size() - 3) + "ais";
}

std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + BackupFileName(carFileName);
}

bool FileExists(const std::string& path) { return fsv::FileExists(path); }

namespace {

// The copy loop of every copy: from the start of from into to at its current
// position; neither file is closed. A failed creation (createCode) shows as
// the failure of the first write. fresh: from was just opened, so it is at
// its start already.
CopyOutcome CopyBlocks(fsv::Handle from, fsv::Handle to, int createCode, bool fresh)
{
    using Stage = CopyOutcome::Stage;
    CopyOutcome outcome;
    std::unique_ptr<char[]> buffer(new char[CopyBlockSize]);

    if (int code = fresh ? 0 : fsv::Seek(from, 0)) {
        outcome = {Stage::ReadSource, code};
    } else {
        for (;;) {
            std::size_t got = 0;
            if (int code = fsv::Read(from, buffer.get(), CopyBlockSize, got)) {
                // Nothing more is written than the reads gave.
                outcome = {Stage::ReadSource, code};
                break;
            }
            std::size_t written = 0;
            if (to == fsv::InvalidHandle) {
                outcome = {Stage::CreateDestination, createCode};
                break;
            }
            if (int code = fsv::Write(to, buffer.get(), got, written)) {
                outcome = {Stage::WriteDestination, code};
                break;
            }
            if (written != got) {
                outcome = {Stage::WriteDestination, IoCode::DiskFull};
                break;
            }
            // A read stops short of its block only at the end of the file.
            if (got < CopyBlockSize) break;
        }
    }
    buffer.reset();
    return outcome;
}

// The source's date, from the look at it where one was taken.
void CopyDate(fsv::Handle from, fsv::Handle to, const fsv::Facts* facts)
{
    std::uint32_t stamp;
    if (facts) {
        if (facts->dated) fsv::SetDosDateTime(to, facts->dosDateTime);
    } else if (fsv::GetDosDateTime(from, stamp) == 0) {
        fsv::SetDosDateTime(to, stamp);
    }
}

// Closes the destination; a failed close of a copy that had gone well fails it.
void CloseDestination(fsv::Handle to, CopyOutcome& outcome)
{
    if (int code = fsv::Close(to); code != 0 && outcome.Succeeded())
        outcome = {CopyOutcome::Stage::WriteDestination, code};
}

// Puts a finished copy's data on disk, or hands it to the batch.
int Settle(fsv::Handle to, Durability durability)
{
    return durability == Durability::Now ? fsv::Sync(to) : fsv::JoinBatch(to);
}

}  // namespace

CopyOutcome CopyBetween(fsv::Handle from, fsv::Handle to, int createCode, bool cutAtEnd,
                        const std::function<void()>& dropped, const Durability* durability, const fsv::Facts* facts)
{
    CopyOutcome outcome;
    try {
        outcome = CopyBlocks(from, to, createCode, facts != nullptr);
    } catch (...) {
        if (to != fsv::InvalidHandle) {
            fsv::Close(to);
            if (dropped) dropped();
        }
        fsv::Close(from);
        throw;
    }
    if (to != fsv::InvalidHandle) {
        if (cutAtEnd && outcome.Succeeded()) {
            if (int code = fsv::SetEnd(to)) outcome = {CopyOutcome::Stage::WriteDestination, code};
        }
        CopyDate(from, to, facts);
        if (durability && outcome.Succeeded()) {
            if (int code = Settle(to, *durability)) outcome = {CopyOutcome::Stage::WriteDestination, code};
        }
        CloseDestination(to, outcome);
    }
    fsv::Close(from);
    return outcome;
}

bool IsCarFileName(const std::string& name) { return EndsIgnoringCase(name, ".ais"); }

bool IsBackupFileName(const std::string& name) { return EndsIgnoringCase(name, ".OLD"); }

namespace {

// ".quendrix-" PID "-" COUNTER ".tmp": short whatever the car names, hidden
// from a plain listing on POSIX, and never matched by the search mask.
const char TemporaryPrefix[] = ".quendrix-";
const char TemporarySuffix[] = ".tmp";

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsPrivateTemporaryName(const std::string& name)
{
    const std::string prefix = TemporaryPrefix;
    const std::string suffix = TemporarySuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    return dash != std::string::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

CarFolderSession::CarFolderSession(const std::string& gameFolder) : gameFolder_(gameFolder) { Open(nullptr); }

CarFolderSession::CarFolderSession(const std::string& gameFolder, const std::string& copiesFolder)
    : gameFolder_(gameFolder)
{
    Open(&copiesFolder);
}

namespace {

CarDataError CopiesUnread(const std::string& copies, int code)
{
    return CarDataError("The per-user copies of the car files in " + PrintableText(copies) + " could not be read (" +
                        IoErrorText(code) + ")",
                        code);
}

// Holds a car folder for this run, or says why it cannot.
void Hold(const std::string& folder, const std::string& sharedFile, fsv::Handle& lock)
{
    if (int code = fsv::LockFolder(folder, CarFolderWaitMilliseconds, lock, sharedFile)) {
        if (code == IoCode::LockViolation)
            throw CarDataError("Another run of Quendrix is working on these cars; nothing was done, "
                               "try again when it has finished",
                               code);
        throw EInOutError(code);
    }
}

}  // namespace

CarFolderSession::CarFolderSession(CopiesTag, const std::string& resolvedFolder) : folder_(resolvedFolder)
{
    // The copies are held by every run that works on them: by this one, which
    // holds their real folder already, as by a run named by the copies' own
    // path, for which they are its car folder. Always after the real folder,
    // so that two runs never wait for each other. No game lies beside them.
    Hold(folder_, {}, lock_);
    if (int code = fsv::ListFolder(folder_, listing_)) {
        fsv::UnlockFolder(lock_);
        throw CopiesUnread(folder_, code);
    }
    Index();
}

CarFolderSession::CarFolderSession(Peek, const std::string& gameFolder)
    : gameFolder_(gameFolder), folder_(CarFolder(gameFolder)), peeked_(true)
{
    // The path as it stands, as every look by path takes it.
    if (!fsv::FolderExists(folder_)) folderCode_ = IoCode::PathNotFound;
    const std::string copies = PerUserCopiesFolder(folder_);
    if (!copies.empty()) copies_.reset(new CarFolderSession(CopiesTag{}, Peek{}, copies));
}

CarFolderSession::CarFolderSession(CopiesTag, Peek, const std::string& folder) : folder_(folder), peeked_(true) {}

void CarFolderSession::Open(const std::string* copiesFolder)
{
    folderCode_ = fsv::ResolveFolder(CarFolder(gameFolder_), folder_);
    if (folderCode_ == IoCode::FilenameTooLong)
        throw CarDataError("The path of the car folder is too long for this system", folderCode_);
    if (folderCode_ != 0) return;
    // The hold's second lock goes on Porsche.exe, which both the Linux build
    // and the Windows build under Wine lock the same way.
    std::string game = gameFolder_;
    if (!game.empty() && fsv::FolderPartLength(game) != game.size()) game += fsv::Separator;
    Hold(folder_, game + "Porsche.exe", lock_);
    if (int code = fsv::ListFolder(folder_, listing_)) {
        fsv::UnlockFolder(lock_);
        lock_ = fsv::InvalidHandle;
        folderCode_ = code;
        return;
    }
    Index();
    try {
        const std::string copies = copiesFolder ? *copiesFolder : PerUserCopiesFolder(folder_);
        if (copies.empty()) return;
        std::string resolved;
        const int code = fsv::ResolveFolder(copies, resolved);
        // Past the path limit no program that the system redirects reaches it.
        if (code == IoCode::FileNotFound || code == IoCode::PathNotFound || code == IoCode::FilenameTooLong) return;
        if (code != 0) throw CopiesUnread(copies, code);
        copies_.reset(new CarFolderSession(CopiesTag{}, resolved));
    } catch (...) {
        fsv::UnlockFolder(lock_);
        lock_ = fsv::InvalidHandle;
        throw;
    }
    // One pass over both lists in listing order, each real car looked up once
    // in the copies' index.
    const std::vector<fsv::Entry>& copied = copies_->cars_;
    seenCars_.reserve(cars_.size() + copied.size());
    std::size_t next = 0;
    for (const fsv::Entry& car : cars_) {
        if (copies_->FirstSlot(FoldedName(car.name)) >= 0) continue;
        while (next < copied.size() && CompareIgnoringCase(copied[next].name, car.name) < 0)
            seenCars_.push_back(copied[next++]);
        seenCars_.push_back(car);
    }
    seenCars_.insert(seenCars_.end(), copied.begin() + static_cast<std::ptrdiff_t>(next), copied.end());
}

void CarFolderSession::Index()
{
    // Room for a backup added beside each car as well, so that an update of
    // every car neither rehashes the index nor moves its slots.
    std::size_t carCount = 0;
    for (const fsv::Entry& entry : listing_) carCount += IsCarFileName(entry.name);
    cars_.reserve(carCount);
    slots_.reserve(listing_.size() + carCount);
    added_.reserve(carCount);
    firstByFolded_.reserve(listing_.size() + carCount);
    for (const fsv::Entry& entry : listing_) {
        const auto slot = static_cast<std::int32_t>(slots_.size());
        slots_.push_back({entry.kind, -1, false});
        auto [it, first] = firstByFolded_.emplace(FoldedName(entry.name), slot);
        if (!first) {
            std::int32_t last = it->second;
            while (slots_[static_cast<std::size_t>(last)].next >= 0) last = slots_[static_cast<std::size_t>(last)].next;
            slots_[static_cast<std::size_t>(last)].next = slot;
        }
        if (IsCarFileName(entry.name)) cars_.push_back(entry);
        if (entry.kind != fsv::EntryKind::Folder && IsBackupFileName(entry.name)) {
            ++backupCount_;
            if (entry.serial != 0) backupSerials_.insert(entry.serial);
        }
    }
}

std::string CarFolderSession::BackupThatIs(const fsv::FileIdentity& identity) const
{
    if (!backupsLooked_ || peeked_) {
        backupIdentities_.clear();
        std::vector<fsv::Entry> peekedListing;
        if (peeked_ && fsv::ListFolder(folder_, peekedListing) != 0) return {};
        for (const fsv::Entry& entry : peeked_ ? peekedListing : listing_) {
            if (entry.kind == fsv::EntryKind::Folder || !IsBackupFileName(entry.name)) continue;
            fsv::FileIdentity backup;
            if (fsv::IdentityOf(PathOf(entry.name), backup) == 0)
                backupIdentities_.emplace(backup.index, KnownBackup{backup.volume, entry.name});
        }
        backupsLooked_ = true;
    }
    const auto [first, last] = backupIdentities_.equal_range(identity.index);
    for (auto it = first; it != last; ++it) {
        fsv::EntryKind kind;
        if (it->second.volume == identity.volume && (peeked_ || Exact(it->second.name, kind))) return it->second.name;
    }
    return {};
}

CarFolderSession::~CarFolderSession() { fsv::UnlockFolder(lock_); }

const CarFolderSession& CarFolderSession::Holding(const std::string& name) const
{
    if (copies_ && !copies_->Find(name).empty()) return *copies_;
    return *this;
}

const std::string& CarFolderSession::NameOf(std::int32_t slot) const
{
    const auto index = static_cast<std::size_t>(slot);
    return index < listing_.size() ? listing_[index].name : added_[index - listing_.size()];
}

std::int32_t CarFolderSession::FirstSlot(const std::string& folded) const
{
    auto found = firstByFolded_.find(folded);
    return found == firstByFolded_.end() ? -1 : found->second;
}

CarFolderSession::Named CarFolderSession::LookUp(const std::string& name) const
{
    Named named;
    if (peeked_) {
        fsv::EntryKind kind;
        if (fsv::FindEntry(PathOf(name), named.found, kind) == 0) named.kind = kind;
        else named.found.clear();
        return named;
    }
    // One walk along the chain of the folded name: the exact entry wins, else
    // the first standing one.
    std::int32_t chosen = -1;
    for (std::int32_t slot = FirstSlot(FoldedName(name)); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        if (slots_[static_cast<std::size_t>(slot)].gone) continue;
        if (chosen < 0 || (NameOf(slot) == name && NameOf(chosen) != name)) {
            if (chosen >= 0) named.twins.push_back(NameOf(chosen));
            chosen = slot;
        } else {
            named.twins.push_back(NameOf(slot));
        }
    }
    if (chosen < 0) return named;
    named.found = NameOf(chosen);
    named.kind = slots_[static_cast<std::size_t>(chosen)].kind;
    const auto index = static_cast<std::size_t>(chosen);
    if (index < listing_.size()) named.serial = listing_[index].serial;
    return named;
}

bool CarFolderSession::Exact(const std::string& name, fsv::EntryKind& kind) const
{
    Named named = LookUp(name);
    if (named.found != name) return false;
    kind = named.kind;
    return true;
}

void CarFolderSession::Added(const std::string& name, fsv::EntryKind kind)
{
    if (peeked_) return;
    std::string folded = FoldedName(name);
    std::int32_t last = -1;
    for (std::int32_t slot = FirstSlot(folded); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        if (!slots_[static_cast<std::size_t>(slot)].gone && NameOf(slot) == name) return;
        last = slot;
    }
    const auto slot = static_cast<std::int32_t>(slots_.size());
    slots_.push_back({kind, -1, false});
    added_.push_back(name);
    if (last < 0) firstByFolded_.emplace(std::move(folded), slot);
    else slots_[static_cast<std::size_t>(last)].next = slot;
}

void CarFolderSession::Removed(const std::string& name)
{
    if (peeked_) return;
    for (std::int32_t slot = FirstSlot(FoldedName(name)); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        if (!slots_[static_cast<std::size_t>(slot)].gone && NameOf(slot) == name) {
            slots_[static_cast<std::size_t>(slot)].gone = true;
            return;
        }
    }
}

int CarFolderSession::CreateTemporary(std::string& name, fsv::Handle& handle, const fsv::Kept* like)
{
    static unsigned counter = 0;
    // The number is asked of the system once; a forked child that kept it
    // only meets names taken, which the loop passes over.
    static const std::string head = TemporaryPrefix + std::to_string(fsv::ProcessId()) + "-";
    // A name that is taken (a leftover, or anything planted) is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = head;
        name += std::to_string(++counter);
        name += TemporarySuffix;
        int code = fsv::CreateNew(PathOf(name), handle, like);
        if (code != IoCode::AlreadyExists) return code;
    }
    return IoCode::AlreadyExists;
}

void CarFolderSession::RemoveLeftovers()
{
    if (leftoversRemoved_ || folderCode_ != 0) return;
    leftoversRemoved_ = true;
    for (const fsv::Entry& entry : listing_) {
        if (!IsPrivateTemporaryName(entry.name) || entry.kind == fsv::EntryKind::Folder) continue;
        fsv::EntryKind kind;
        if (Exact(entry.name, kind) && fsv::EraseExact(PathOf(entry.name)) == 0) Removed(entry.name);
    }
}

namespace {

// A whole copy moved from its temporary name to its own; the temporary file
// stays where the move fails.
CopyOutcome Place(CarFolderSession& folder, const std::string& temporary, const std::string& destination, bool replace)
{
    const std::string from = folder.PathOf(temporary);
    const std::string to = folder.PathOf(destination);
    if (int code = replace ? fsv::MoveOver(from, to) : fsv::MoveNew(from, to))
        return {CopyOutcome::Stage::PlaceDestination, code};
    folder.Added(destination, fsv::EntryKind::Regular);
    return {};
}

// CopyFileIntoPlace, with what the look at the file it replaces told where it
// has been looked at already.
CopyOutcome CopyIntoPlace(CarFolderSession& folder, const std::string& sourceName, const std::string& destinationName,
                          bool replace, std::uint64_t minimumSize, CopyBatch* batch, const CopyEnds& ends,
                          const fsv::Replaced* replaced)
{
    const Durability durability = batch ? Durability::InBatch : Durability::Now;
    using Stage = CopyOutcome::Stage;
    const fsv::EntryKind kind = ends.source;
    if (kind == fsv::EntryKind::Folder || kind == fsv::EntryKind::Other) return {Stage::OpenSource, IoCode::AccessDenied};
    fsv::Handle from;
    fsv::Facts facts;
    if (int code = fsv::OpenRead(folder.PathOf(sourceName), from, kind, &facts)) return {Stage::OpenSource, code};
    if (facts.size < minimumSize) {
        fsv::Close(from);
        return {Stage::OpenSource, IoCode::ReadBeyondEnd};
    }

    // The file it replaces lends it its permissions, owner and attributes; a
    // new copy takes its source's, so that a private car has a private backup.
    fsv::Kept kept = replace ? fsv::Kept{} : facts.kept;
    if (replace && (replaced || ends.destination)) {
        if (replaced) kept = replaced->kept;
        if (int code = replaced ? replaced->keptCode : fsv::ReadKept(folder.PathOf(destinationName), kept)) {
            fsv::Close(from);
            return {Stage::CreateDestination, code};
        }
    }

    std::string temporary;
    fsv::Handle to = fsv::InvalidHandle;
    const int createCode = folder.CreateTemporary(temporary, to, kept.known ? &kept : nullptr);
    CopyOutcome outcome = CopyBetween(
        from, to, createCode, false, [&] { fsv::EraseExact(folder.PathOf(temporary)); }, &durability, &facts);
    if (to == fsv::InvalidHandle) return outcome;

    if (outcome.Succeeded() && batch) {
        batch->Defer(folder, temporary, destinationName, replace);
        return outcome;
    }
    if (outcome.Succeeded()) {
        outcome = Place(folder, temporary, destinationName, replace);
        if (outcome.Succeeded()) {
            if (int code = fsv::SyncFolder(folder.Folder())) outcome = {Stage::PlaceDestination, code};
            return outcome;
        }
    }
    fsv::EraseExact(folder.PathOf(temporary));
    return outcome;
}

}  // namespace

CopyOutcome CopyFileIntoPlace(CarFolderSession& folder, const std::string& sourceName,
                              const std::string& destinationName, bool replace, std::uint64_t minimumSize,
                              const CopyEnds& ends, CopyBatch* batch)
{
    return CopyIntoPlace(folder, sourceName, destinationName, replace, minimumSize, batch, ends, nullptr);
}

CopyOutcome CopyFileOver(CarFolderSession& folder, const std::string& sourceName,
                         const std::string& destinationName, const CopyEnds& ends, CopyBatch* batch)
{
    using Stage = CopyOutcome::Stage;
    fsv::Replaced replaced;
    replaced.kind = ends.destinationKind;
    const bool exists = ends.destination;
    // The listing may not tell a link (Windows does not always mark one).
    const bool looked = exists && replaced.kind != fsv::EntryKind::Folder && replaced.kind != fsv::EntryKind::Other;
    if (looked) fsv::LookAtReplaced(folder.PathOf(destinationName), replaced);
    if (replaced.kind != fsv::EntryKind::Link && replaced.names <= 1)
        return CopyIntoPlace(folder, sourceName, destinationName, true, 0, batch, ends, looked ? &replaced : nullptr);

    // A link keeps leading where it led, and a file's other names keep naming
    // it: the bytes go into that file, where the update wrote them. Nothing
    // waits for a name here, and the file may lie beyond the batch's file
    // system: it is synced itself.
    const Durability durability = Durability::Now;
    fsv::Handle from;
    if (int code = fsv::OpenRead(folder.PathOf(sourceName), from, ends.source)) return {Stage::OpenSource, code};
    fsv::Handle to = fsv::InvalidHandle;
    const int createCode = fsv::OpenExclusive(folder.PathOf(destinationName), to);
    return CopyBetween(from, to, createCode, true, {}, &durability);
}

void CopyBatch::Defer(CarFolderSession& folder, std::string temporary, std::string destination, bool replace)
{
    pending_.push_back({&folder, std::move(temporary), std::move(destination), replace, car_});
}

namespace {

// The folders of a batch's copies, each once (the car folder and its
// per-user copies' may lie on different file systems).
std::vector<CarFolderSession*> FoldersOf(const std::vector<CarFolderSession*>& folders)
{
    std::vector<CarFolderSession*> distinct;
    for (CarFolderSession* folder : folders)
        if (std::find(distinct.begin(), distinct.end(), folder) == distinct.end()) distinct.push_back(folder);
    return distinct;
}

}  // namespace

std::vector<CarFailure> InTwoSteps(std::size_t count,
                                   const std::function<void(std::size_t, CopyBatch*)>& first,
                                   const std::function<void(std::size_t)>& second,
                                   const std::function<std::string(std::size_t, const CopyOutcome&)>& notPlaced,
                                   const std::string& notOnDisk, const std::string& tail)
{
    std::vector<CarFailure> failures(count);
    CopyBatch batch;
    CopyBatch* const batched = count > 1 ? &batch : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            batch.ForCar(i);
            first(i, batched);
        } catch (const std::exception& error) {
            failures[i] = FailureOf(error);
        }
    }
    std::vector<CopyBatch::Pending>& pending = batch.pending_;
    const auto failStanding = [&](int code, const std::vector<CarFolderSession*>* only) {
        for (const CopyBatch::Pending& copy : pending) {
            if (only && std::find(only->begin(), only->end(), copy.folder) == only->end()) continue;
            if (!failures[copy.car].Failed())
                failures[copy.car] = {code, notOnDisk + " (" + IoErrorText(code) + ")" + tail};
        }
    };
    if (!pending.empty()) {
        std::vector<CarFolderSession*> written;
        for (const CopyBatch::Pending& copy : pending) written.push_back(copy.folder);
        written = FoldersOf(written);
        // The data of every copy first: a name may only lead to bytes on disk.
        for (CarFolderSession* side : written) {
            if (int code = fsv::SyncBatch(side->Folder())) {
                for (const CopyBatch::Pending& copy : pending) fsv::EraseExact(copy.folder->PathOf(copy.temporary));
                failStanding(code, nullptr);
                return failures;
            }
        }
        std::vector<CarFolderSession*> placed;
        for (const CopyBatch::Pending& copy : pending) {
            const CopyOutcome outcome = Place(*copy.folder, copy.temporary, copy.destination, copy.replace);
            if (outcome.Succeeded()) {
                placed.push_back(copy.folder);
                continue;
            }
            fsv::EraseExact(copy.folder->PathOf(copy.temporary));
            if (!failures[copy.car].Failed()) failures[copy.car] = {outcome.code, notPlaced(copy.car, outcome)};
        }
        // Then the names, before any step that depends on them.
        for (CarFolderSession* side : FoldersOf(placed)) {
            if (int code = fsv::SyncFolder(side->Folder())) {
                const std::vector<CarFolderSession*> unsynced{side};
                failStanding(code, &unsynced);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (failures[i].Failed()) continue;
        try {
            second(i);
        } catch (const std::exception& error) {
            failures[i] = FailureOf(error);
        }
    }
    return failures;
}

std::string ShownCarFolder(const std::string& gameFolder)
{
    // The tail begins with its separator, so that a root (C:\ or /) too
    // joins with one; a drive's colon is no closing separator.
    std::string game = gameFolder;
    while (!game.empty() && game.back() != ':' && FileServices::FolderPartLength(game) == game.size()) game.pop_back();
    std::string folder = CarFolder(game);
    folder.pop_back();
    return folder;
}
