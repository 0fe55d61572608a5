/*
 * Holds a car folder for one run and answers every question by name from a single listing. A held
 * session locks the folder and the game's executable beside it, lists the folder once, and builds
 * an index in which entries whose names fold to the same text are chained in listing order; Added
 * and Removed keep that index in step with what the run changes. Per-user copies, where found, get
 * a locked session of their own taken after the real folder, and seenCars_ merges both car lists
 * with a copy standing in for the real car of its name. A peeked session locks and lists nothing
 * and asks the file system by path. Backup and car identities are gathered on the first question
 * and refreshed only for names this run touched.
 */
#include "CarFolder.h"

#include "CarFilePaths.h"
#include "CarFailure.h"
#include "IoError.h"
#include "LetterCase.h"
#include "PrintableText.h"
#include "VirtualStore.h"

#include <algorithm>

namespace fsv = FileServices;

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
    // The name must be longer than prefix and suffix together, so at least one middle character
    // remains to split.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    // The split is at the first dash, and both sides must be non-empty digits: a middle of "12-3"
    // passes, while "-3" or "1-2-3" fails.
    return dash != std::string::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

CarFolderSession::CarFolderSession(const std::string& gameFolder) : gameFolder_(gameFolder) { Open(nullptr); }

CarFolderSession::CarFolderSession(const std::string& gameFolder, const std::string& copiesFolder)
    : gameFolder_(gameFolder)
{
    // Passing the address, even of an empty text, makes Open use it instead of the system's
    // per-user folder; an empty one means no copies.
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
        // LockFolder waits up to CarFolderWaitMilliseconds; a LockViolation means another run kept
        // the folder past the wait and gets its own words, while any other code becomes the
        // general I/O error.
        if (code == IoCode::LockViolation)
            throw CarDataError("Another run of Quendrix is working on these cars; nothing was done, "
                               "try again when it has finished",
                               code);
        throw EInOutError(code);
    }
}

}  // namespace

CarFolderSession::CarFolderSession(LockedCopies, const std::string& resolvedFolder) : folder_(resolvedFolder)
{
    // The copies are held by every run that works on them: by this one, which
    // holds their real folder already, as by a run named by the copies' own
    // path, for which they are its car folder. Always after the real folder,
    // so that two runs never wait for each other. No game lies beside them.
    Hold(folder_, {}, lock_);
    // A throwing constructor runs no destructor, so a failed listing releases the lock here before
    // the error leaves.
    if (int code = fsv::ListFolder(folder_, listing_)) {
        fsv::UnlockFolder(lock_);
        throw CopiesUnread(folder_, code);
    }
    Index();
}

CarFolderSession::CarFolderSession(UnlockedByPath, const std::string& gameFolder)
    : gameFolder_(gameFolder), folder_(CarFolder(gameFolder)), peeked_(true)
{
    // The path as it stands, as every look by path takes it.
    if (!fsv::FolderExists(folder_)) folderCode_ = IoCode::PathNotFound;
    // Made even when that folder does not exist, since a peek only looks at it when asked.
    const std::string copies = PerUserCopiesFolder(folder_);
    if (!copies.empty()) copies_.reset(new CarFolderSession(UnlockedCopies{}, copies));
}

// Keeps only the path; every LookUp on it goes to the file system.
CarFolderSession::CarFolderSession(UnlockedCopies, const std::string& folder) : folder_(folder), peeked_(true) {}

void CarFolderSession::Open(const std::string* copiesFolder)
{
    // ResolveFolder gives the folder as it lies on disk. Only an over-long path is an error here;
    // any other failure stays in folderCode_ and leaves the session unlocked with an empty
    // listing.
    folderCode_ = fsv::ResolveFolder(CarFolder(gameFolder_), folder_);
    if (folderCode_ == IoCode::FilenameTooLong) throw CarDataError("The path of the car folder is too long for this system", folderCode_);
    if (folderCode_ != 0) return;
    // The hold's second lock goes on Porsche.exe, which both the Linux build
    // and the Windows build under Wine lock the same way.
    std::string game = gameFolder_;
    // A separator is added only where the game folder lacks one, so the executable's path has none
    // doubled; an empty game folder stays empty and names the executable relatively.
    if (!game.empty() && fsv::FolderPartLength(game) != game.size()) game += fsv::Separator;
    Hold(folder_, game + "Porsche.exe", lock_);
    // A listing failure releases the lock at once and records its code, leaving lock_ invalid for
    // the destructor.
    if (int code = fsv::ListFolder(folder_, listing_)) {
        fsv::UnlockFolder(lock_);
        lock_ = fsv::InvalidHandle;
        folderCode_ = code;
        return;
    }
    Index();
    // From here a throw would skip the destructor, so the catch releases the real folder's lock
    // before passing the error on.
    try {
        const std::string copies = copiesFolder ? *copiesFolder : PerUserCopiesFolder(folder_);
        if (copies.empty()) return;
        std::string resolved;
        const int code = fsv::ResolveFolder(copies, resolved);
        // Past the path limit no program that the system redirects reaches it.
        if (code == IoCode::FileNotFound || code == IoCode::PathNotFound || code == IoCode::FilenameTooLong) return;
        // A missing or over-long copies folder means no copies; any other resolution failure is
        // reported.
        if (code != 0) throw CopiesUnread(copies, code);
        // The copies are locked only after the real folder, the order every run keeps.
        copies_.reset(new CarFolderSession(LockedCopies{}, resolved));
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
    // Real cars that have a copy in any letter case are dropped. Each copy is placed before the
    // first kept real car that it precedes, case ignored. Example: real "A", "C" and copies "b",
    // "c" give "A", "b", "c", as "c" replaces "C" and the remaining copies follow at the end.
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
    std::unordered_set<std::uint64_t> carSerials;
    for (const fsv::Entry& entry : listing_) {
        // A listing entry's slot equals its position in the listing, which NameOf relies on.
        const auto slot = static_cast<std::int32_t>(slots_.size());
        slots_.push_back({entry.kind, -1, false});
        // The first entry of a folded name starts its chain; each later one is linked at the
        // chain's end by walking it.
        auto [it, first] = firstByFolded_.emplace(FoldedName(entry.name), slot);
        if (!first) {
            std::int32_t last = it->second;
            while (slots_[static_cast<std::size_t>(last)].next >= 0) last = slots_[static_cast<std::size_t>(last)].next;
            slots_[static_cast<std::size_t>(last)].next = slot;
        }
        if (IsCarFileName(entry.name)) {
            cars_.push_back(entry);
            // Counts cars that are neither regular files nor folders, and notes any serial seen on
            // two cars, that is, one file under two car names; MayShareCarFile reads both.
            if (entry.kind != fsv::EntryKind::Regular && entry.kind != fsv::EntryKind::Folder) ++linkedCars_;
            if (entry.serial != 0 && !carSerials.insert(entry.serial).second) sharedCarSerials_.insert(entry.serial);
        }
        // A folder named like a backup is not counted as one.
        if (entry.kind != fsv::EntryKind::Folder && IsBackupFileName(entry.name)) {
            ++backupCount_;
            if (entry.serial != 0) backupSerials_.insert(entry.serial);
        }
    }
}

std::string CarFolderSession::BackupThatIs(const fsv::FileIdentity& identity) const
{
    // Built on the first call and then kept; a peek rebuilds on every call from a fresh listing
    // and answers nothing when the folder cannot be listed.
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
        // A held session checks that the backup still stands under exactly that name, since this
        // run may have removed it after the identities were gathered.
        if (it->second.volume == identity.volume && (peeked_ || Exact(it->second.name, kind))) return it->second.name;
    }
    return {};
}

bool CarFolderSession::MayShareCarFile(fsv::EntryKind kind, std::uint64_t serial) const
{
    // A peek never suspects sharing. Without a serial, only the presence of backups can be judged;
    // with one, a non-regular car, any linked car in the folder, or a serial shared by two cars
    // means the file may have another name.
    if (peeked_) return false;
    if (serial == 0) return MayHoldBackups();
    return kind != fsv::EntryKind::Regular || linkedCars_ > 0 || sharedCarSerials_.count(serial) > 0;
}

void CarFolderSession::LookAtCarsOf(const std::string& folded) const
{
    // Forgets what was known of this folded name in both maps before looking again.
    auto known = carsByFolded_.find(folded);
    if (known != carsByFolded_.end()) {
        for (const KnownCar& car : known->second) {
            const auto [first, last] = foldedByIndex_.equal_range(car.index);
            for (auto it = first; it != last; ++it)
                if (it->second == folded) {
                    foldedByIndex_.erase(it);
                    break;
                }
        }
        carsByFolded_.erase(known);
    }
    // Asked of what stands now: a file this run replaced frees its number
    // for the next new file.
    const Named named = LookUp(folded);
    if (named.found.empty()) return;
    std::vector<std::string> names = named.twins;
    names.push_back(named.found);
    std::vector<KnownCar> cars;
    for (const std::string& name : names) {
        fsv::EntryKind kind;
        // A name that no longer stands exactly, or that is a folder, is skipped.
        if (!Exact(name, kind) || kind == fsv::EntryKind::Folder) continue;
        const Named backup = LookUp(BackupFileName(name));
        // Only cars with a non-folder backup beside them are recorded, so CarsWithBackupThatAre
        // answers only of those.
        if (backup.found.empty() || backup.kind == fsv::EntryKind::Folder) continue;
        fsv::FileIdentity car;
        if (fsv::IdentityOf(PathOf(name), car) == 0) cars.push_back({car.volume, car.index, name});
    }
    if (cars.empty()) return;
    // The index map points back to the folded name, whose entry holds each car's full identity.
    for (const KnownCar& car : cars) foldedByIndex_.emplace(car.index, folded);
    carsByFolded_.emplace(folded, std::move(cars));
}

std::vector<std::string> CarFolderSession::CarsWithBackupThatAre(const fsv::FileIdentity& identity,
                                                                 const std::string& except) const
{
    if (peeked_) return {};
    // The first call looks at each folded car name once; later calls refresh only the names
    // Changed marked stale since then.
    if (!carsLooked_) {
        std::unordered_set<std::string> looked;
        for (const fsv::Entry& entry : cars_) {
            std::string folded = FoldedName(entry.name);
            if (looked.insert(folded).second) LookAtCarsOf(folded);
        }
        carsLooked_ = true;
        staleCars_.clear();
    }
    for (const std::string& folded : staleCars_) LookAtCarsOf(folded);
    staleCars_.clear();
    std::vector<std::string> cars;
    const auto [first, last] = foldedByIndex_.equal_range(identity.index);
    for (auto it = first; it != last; ++it)
        for (const KnownCar& car : carsByFolded_.at(it->second))
            if (car.index == identity.index && car.volume == identity.volume && car.name != except)
                cars.push_back(car.name);
    // Sorted, so the answer does not depend on hash order.
    std::sort(cars.begin(), cars.end());
    return cars;
}

void CarFolderSession::Changed(const std::string& name)
{
    // Before the first look nothing can be stale, since that look reads everything; a backup's
    // change marks the car it belongs to.
    if (!carsLooked_) return;
    if (IsCarFileName(name)) staleCars_.insert(FoldedName(name));
    else if (IsBackupFileName(name)) staleCars_.insert(FoldedName(CarFileNameOfBackup(name)));
}

// The body runs before the members are destroyed, so the real folder's lock is released before the
// copies' session releases its own.
CarFolderSession::~CarFolderSession() { fsv::UnlockFolder(lock_); }

const CarFolderSession& CarFolderSession::Holding(const std::string& name) const
{
    // Find folds letter case, so a copy under any case of the name wins.
    if (copies_ && !copies_->Find(name).empty()) return *copies_;
    return *this;
}

const std::string& CarFolderSession::NameOf(std::int32_t slot) const
{
    const auto index = static_cast<std::size_t>(slot);
    // Slots past the listing index added_, in the order Added appended them.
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
        // A failed FindEntry clears any partial answer, so found stays empty.
        if (fsv::FindEntry(PathOf(name), named.found, kind) == 0) named.kind = kind;
        else named.found.clear();
        return named;
    }
    // One walk along the chain of the folded name: the exact entry wins, else
    // the first standing one.
    std::int32_t chosen = -1;
    for (std::int32_t slot = FirstSlot(FoldedName(name)); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        if (slots_[static_cast<std::size_t>(slot)].gone) continue;
        // Example: for a chain of "CAR.ais" then "car.ais", a look-up of "car.ais" first chooses
        // "CAR.ais", then the exact name replaces it and "CAR.ais" becomes a twin.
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
    // Only listing slots carry a serial; an added entry reports 0.
    if (index < listing_.size()) named.serial = listing_[index].serial;
    return named;
}

bool CarFolderSession::Exact(const std::string& name, fsv::EntryKind& kind) const
{
    Named named = LookUp(name);
    // A match that differs in letter case counts as absent.
    if (named.found != name) return false;
    kind = named.kind;
    return true;
}

void CarFolderSession::Added(const std::string& name, fsv::EntryKind kind)
{
    if (peeked_) return;
    // Marks the car's identities stale before the index changes.
    Changed(name);
    std::string folded = FoldedName(name);
    std::int32_t last = -1;
    for (std::int32_t slot = FirstSlot(folded); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        // A name that already stands is not added again; a gone slot of the same name stays gone,
        // and a new slot is appended.
        if (!slots_[static_cast<std::size_t>(slot)].gone && NameOf(slot) == name) return;
        last = slot;
    }
    const auto slot = static_cast<std::int32_t>(slots_.size());
    slots_.push_back({kind, -1, false});
    added_.push_back(name);
    // The new slot ends the chain or starts one; Index's reserve keeps one backup per car from
    // moving the slots.
    if (last < 0) firstByFolded_.emplace(std::move(folded), slot);
    else slots_[static_cast<std::size_t>(last)].next = slot;
}

void CarFolderSession::Removed(const std::string& name)
{
    if (peeked_) return;
    Changed(name);
    for (std::int32_t slot = FirstSlot(FoldedName(name)); slot >= 0; slot = slots_[static_cast<std::size_t>(slot)].next) {
        if (!slots_[static_cast<std::size_t>(slot)].gone && NameOf(slot) == name) {
            // The slot is only marked gone, never unlinked, so slot numbers and chains stay valid;
            // a name that does not stand is left alone.
            slots_[static_cast<std::size_t>(slot)].gone = true;
            return;
        }
    }
}

int CarFolderSession::CreateTemporary(std::string& name, fsv::Handle& handle, const fsv::Kept* like)
{
    // Counter and head are shared by every session of the run, so temporary names stay distinct
    // across folders.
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
        // Success or any failure other than a taken name ends the loop; after 100 taken names in a
        // row AlreadyExists is returned.
        if (code != IoCode::AlreadyExists) return code;
    }
    return IoCode::AlreadyExists;
}

void CarFolderSession::RemoveLeftovers()
{
    // Runs at most once per session, and not at all when the folder could not be resolved or
    // listed.
    if (leftoversRemoved_ || folderCode_ != 0) return;
    leftoversRemoved_ = true;
    for (const fsv::Entry& entry : listing_) {
        if (!IsPrivateTemporaryName(entry.name) || entry.kind == fsv::EntryKind::Folder) continue;
        fsv::EntryKind kind;
        // Erases only an entry that still stands under exactly that name, and drops it from the
        // index so that later look-ups miss it.
        if (Exact(entry.name, kind) && fsv::EraseExact(PathOf(entry.name)) == 0) Removed(entry.name);
    }
}
