#pragma once
// Files and folders as the system port offers them (the other headers of
// system/ are described in docs/design.md). Each call answers 0 on success or an
// IoCode (IoError.h); the POSIX file services translate errno into that
// numbering.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FileServices {

using Handle = std::intptr_t;
constexpr Handle InvalidHandle = -1;

extern const char Separator;

// Up to and including the last separator, 0 when there is none.
std::size_t FolderPartLength(const std::string& fileName);

// On Windows, a path relative to a drive's current folder (D:Porsche.exe) or
// to the current folder, or with forward slashes, made full with backslashes;
// the \\?\ form stays. On POSIX the path stays as it is.
int FullPath(const std::string& path, std::string& full);

// What a folder listing tells of an entry without a further look at it.
enum class EntryKind { Unknown, Regular, Folder, Link, Other };

// What a file that takes another's place keeps of it: the permission bits,
// owner and group on POSIX, the attributes on Windows.
struct Kept {
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool known = false;
};
// One look at an open file; kept as CopyKept makes it, dated where the
// MS-DOS format can hold the last-write time.
struct Facts {
    std::uint64_t size = 0;
    Kept kept;
    std::uint32_t dosDateTime = 0;
    bool dated = false;
};

// Shared with other readers and writers; never creates. Anything that is no
// writable regular file (read-only, a folder, a pipe, a device) is refused
// with IoCode::AccessDenied without an open that could block. A kind known
// Regular from the listing spares the look where the system allows.
int OpenReadWrite(const std::string& path, Handle& handle, EntryKind known = EntryKind::Unknown);
// Shared as OpenReadWrite; facts, where given, from the opened file.
int OpenRead(const std::string& path, Handle& handle, EntryKind known = EntryKind::Unknown,
             Facts* facts = nullptr);
// Shared with nobody while open; a link is followed.
int OpenExclusive(const std::string& path, Handle& handle);
// A read-only file is refused with IoCode::AccessDenied, as a file that
// cannot be replaced. With ofCopy (a copy as private as its source) it is read
// too, and the copy keeps its owner's right to write, so that it can be
// removed as a backup is.
int ReadKept(const std::string& path, Kept& kept, bool ofCopy = false);
Kept CopyKept(const Kept& source);

// Shared with nobody. Any entry at the name, a dangling link too, fails with
// IoCode::AlreadyExists; no link is followed. With like, it takes what like
// keeps, as far as the process may set it.
int CreateNew(const std::string& path, Handle& handle, const Kept* like = nullptr);

// got is 0 at the end of the file.
int Read(Handle handle, void* buffer, std::size_t count, std::size_t& got);
int Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written);
// The file's position stays where it was.
int ReadAt(Handle handle, std::uint64_t position, void* buffer, std::size_t count, std::size_t& got);
int WriteAt(Handle handle, std::uint64_t position, const void* buffer, std::size_t count, std::size_t& written);
// A position past the end is allowed.
int Seek(Handle handle, std::uint64_t position);
// Cuts the file at its position.
int SetEnd(Handle handle);
int Sync(Handle handle);
// The folder's names (files made, moved or deleted in it) to disk.
int SyncFolder(const std::string& folder);
// Many files at the cost of one: each file written for the batch is handed to
// JoinBatch before it is closed; after the last, SyncBatch puts the data of
// all of them and the names of the folder on disk (on Linux with one sync of
// the file system, on Windows with each file flushed as it joins).
int JoinBatch(Handle handle);
int SyncBatch(const std::string& folder);
int GetSize(Handle handle, std::uint64_t& size);
int Close(Handle handle);

// A read-only file or a folder is refused with IoCode::AccessDenied.
int Erase(const std::string& path);
// Within one folder, both names exactly as on disk. MoveNew never replaces:
// an entry of the new name fails with IoCode::AlreadyExists.
int MoveNew(const std::string& from, const std::string& to);
int MoveOver(const std::string& from, const std::string& to);
// The entry of exactly that name; a link itself, not its target.
int EraseExact(const std::string& path);

// A folder does not count.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// Whether the folder's rights keep this user from making, replacing or
// removing its files: on POSIX its permissions for the effective user (a
// read-only file system does not count), on Windows a trial file in it. Both
// answer false for a folder that cannot be looked at.
bool DeniesWriting(const std::string& folder);
bool OnReadOnlyVolume(const std::string& folder);

struct Entry {
    std::string name;
    EntryKind kind = EntryKind::Unknown;
    // The inode on POSIX, the same for every name of one file; 0 where the
    // listing does not tell it (Windows).
    std::uint64_t serial = 0;
};

// The folder as spelled on disk, whatever the letter case of the path, with a
// separator at its end; IoCode::FilenameTooLong over the system's limit.
int ResolveFolder(const std::string& path, std::string& resolved);
// Of a folder as ResolveFolder gives it, in listing order.
int ListFolder(const std::string& folder, std::vector<Entry>& entries);
// With followLinks a link's target's kind (Link for a dangling link);
// IoCode::FileNotFound for no entry.
int KindOf(const std::string& path, EntryKind& kind, bool followLinks = true);
// The entry as the opens find it, for a look without a listing: the exact
// name, else, where the system tells letter case apart, one that differs in
// letter case only. Its kind as KindOf tells it, a link not followed;
// IoCode::FileNotFound for none.
int FindEntry(const std::string& path, std::string& name, EntryKind& kind);
// IoCode::NoUnicodeTranslation where the name reaching the entry is not its
// name on disk but one with U+FFFD for bytes the system cannot spell (Wine,
// for a host name that is no UTF-8): a backup's name made from it would be
// another entry's. 0 too where there is no entry.
int SpelledAsOnDisk(const std::string& path);
// A link not followed.
int SizeOf(const std::string& path, std::uint64_t& size);

// Which file a name leads to, whatever name or link reaches it: device and
// inode on POSIX, volume serial and file index on Windows; names counts the
// hard links.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint32_t names = 0;
};
// A link followed. On Windows told by the opened file, since Wine shows a
// Unix link as the file it leads to. A dangling link is FileNotFound.
int IdentityOf(const std::string& path, FileIdentity& identity);

// Hard links of the file of exactly that entry.
int NameCount(const std::string& path, std::uint32_t& names);
// What a copy that replaces the entry of exactly that name needs of it, in one
// look where the system allows: its kind (links not followed; the listing's
// kind stays where the look fails), a regular file's NameCount, and for a
// regular file of one name what ReadKept tells (keptCode its answer).
struct Replaced {
    EntryKind kind = EntryKind::Unknown;
    std::uint32_t names = 1;
    Kept kept;
    int keptCode = 0;
};
int LookAtReplaced(const std::string& path, Replaced& replaced);
// The same by KindOf, NameCount and ReadKept, where no one look tells it all.
int LookAtReplacedInParts(const std::string& path, Replaced& replaced);

// The hold: locks the folder against every other run until UnlockFolder,
// waiting at most waitMilliseconds (then IoCode::LockViolation). With an
// existing sharedFile, its byte at SharedHoldOffset is locked too: Wine keeps
// a Windows byte-range lock as a POSIX record lock, so the Linux build and the
// Windows build under Wine meet there. The Linux build takes a write lock
// where it may open the file for writing, which is what makes the two meet.
int LockFolder(const std::string& folder, unsigned waitMilliseconds, Handle& lock,
               const std::string& sharedFile = {});
// Beyond any real file's end, so that no read or write meets the lock.
constexpr std::uint64_t SharedHoldOffset = std::uint64_t{1} << 62;
void UnlockFolder(Handle lock);

// Private temporary names carry it.
unsigned long ProcessId();

// The last-write time, MS-DOS date in the high word, time in the low, local
// time; fails before 1980 and after 2107.
int GetDosDateTime(Handle handle, std::uint32_t& dosDateTime);
// Other times stay.
int SetDosDateTime(Handle handle, std::uint32_t dosDateTime);

// The tests' tap: each step that changes the disk or makes it durable asks it
// first, and an answer other than 0 fails the step with that code. Opened
// comes after an open for writing, to tell which path a handle stands for;
// its answer is not used. The programs set no tap.
enum class Step { Opened, Write, SetEnd, Sync, SyncFolder, JoinBatch, SyncBatch, MoveNew, MoveOver, Erase };
using Tap = std::function<int(Step step, const std::string& path, Handle handle)>;
void SetTap(Tap tap);
// For the implementations of the steps.
int Tapped(Step step, const std::string& path, Handle handle = InvalidHandle);

}  // namespace FileServices
