#pragma once
// The system port: the one place where Quendrix asks the operating system.
// It provides, each behind one header here, with the POSIX way in posix/ and
// the Windows way in win32/:
// - FileServices.h: files and folders (open, read, write, sync, move, erase,
//   list, lock, the kinds and facts of entries), with a tap for the tests;
// - ProgramArguments.h: the program's arguments, in UTF-8;
// - Console.h: the console's output of UTF-8, and the words that name this
//   system's places and shell in the command line's texts;
// - ProtectedFolders.h and PerUserCopies.h: the folders Windows protects and
//   where it puts a user's per-user copies of their files (none on POSIX);
// - ElevationSteps.h: starting a program as administrator, and the system's
//   words for what would let a user change a folder;
// - GameSearch.h: where this computer keeps the game, found within a budget;
// - WindowsText.h: UTF-8 to and from Windows' UTF-16, for every Windows part;
// and the vocabulary they speak in, portable: IoError.h (the error codes, in
// the Windows numbering on every system, and their texts) and LetterCase.h
// (names compared as Windows compares them). Nothing here knows the car rules;
// the car rules and the car folder (cardata/) and the toolkit layer (platform/)
// build on it.
//
// Each call below answers 0 on success or an IoCode (IoError.h); the POSIX
// file services translate errno into that numbering.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FileServices {

using Handle = std::intptr_t;
constexpr Handle InvalidHandle = -1;

// The separator that path texts are joined with.
extern const char Separator;

// Length of the folder part of a file name: up to and including its last
// separator, 0 when it has none.
std::size_t FolderPartLength(const std::string& fileName);

// The path made full as the system would take it, on Windows: a path
// relative to a drive's current folder (D:, D:Porsche.exe) or to the current
// folder, with forward slashes, becomes the full path with backslashes; the
// \\?\ form stays. On POSIX the path stays as it is.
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
// What one look at an open file tells: its length, what a copy of it keeps
// (as CopyKept makes it), and its last-write time in the MS-DOS format where
// that can hold it.
struct Facts {
    std::uint64_t size = 0;
    Kept kept;
    std::uint32_t dosDateTime = 0;
    bool dated = false;
};

// An existing file for reading and writing, others may read and write it too.
// Never creates a file; a read-only file, a folder or anything else that is
// no regular file (a pipe, a device) is refused with IoCode::AccessDenied, and never opened in a
// way that could block. A kind known to be Regular from the listing spares
// the look at the file where the system allows.
int OpenReadWrite(const std::string& path, Handle& handle, EntryKind known = EntryKind::Unknown);
// An existing file for reading only, others may read and write it too; with
// facts, what the look at the opened file tells is given there as well.
int OpenRead(const std::string& path, Handle& handle, EntryKind known = EntryKind::Unknown,
             Facts* facts = nullptr);
// An existing regular file for reading and writing, shared with nobody while
// it is open; a link is followed.
int OpenExclusive(const std::string& path, Handle& handle);
// Reads them from an existing file; a read-only file is refused with
// IoCode::AccessDenied, as
// a file that cannot be replaced. With ofCopy, for a copy that is to be as
// private as its source, a read-only file is read too, and the copy keeps
// its owner's right to write (so that it can be removed as a backup is).
int ReadKept(const std::string& path, Kept& kept, bool ofCopy = false);
// What a copy keeps of what its source keeps.
Kept CopyKept(const Kept& source);

// A file that did not exist, made for reading and writing and shared with
// nobody; an entry of any kind at the name (a link too, also one that leads
// nowhere) makes it fail with IoCode::AlreadyExists, and no link is followed. With like, it
// takes what like keeps, as far as the process may set it.
int CreateNew(const std::string& path, Handle& handle, const Kept* like = nullptr);

// Up to count bytes; got tells how many came (0 at the end of the file).
int Read(Handle handle, void* buffer, std::size_t count, std::size_t& got);
// Up to count bytes; written tells how many went out.
int Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written);
// The same at a byte position from the start, which stays where it was.
int ReadAt(Handle handle, std::uint64_t position, void* buffer, std::size_t count, std::size_t& got);
int WriteAt(Handle handle, std::uint64_t position, const void* buffer, std::size_t count, std::size_t& written);
// Byte position from the start; a position past the end is allowed.
int Seek(Handle handle, std::uint64_t position);
// Cuts the file at the current position.
int SetEnd(Handle handle);
// The file's data and length are on disk when it answers 0.
int Sync(Handle handle);
// The folder's names (a file made, moved or deleted in it) are on disk.
int SyncFolder(const std::string& folder);
// Many files at the cost of one: each file written for the batch is handed to
// JoinBatch before it is closed; after the last, SyncBatch puts the data of
// all of them and the names of the folder on disk (on Linux with one sync of
// the file system, on Windows with each file flushed as it joins).
int JoinBatch(Handle handle);
int SyncBatch(const std::string& folder);
// The file's length in bytes.
int GetSize(Handle handle, std::uint64_t& size);
int Close(Handle handle);

// Deletes a file by name; a read-only file or a folder is refused with
// IoCode::AccessDenied.
int Erase(const std::string& path);
// Moves a file to a new name in the same folder, both names exactly as on
// disk, never replacing anything: an entry of the new name fails with
// IoCode::AlreadyExists.
int MoveNew(const std::string& from, const std::string& to);
// Moves a file over another in the same folder, both names exactly as on disk.
int MoveOver(const std::string& from, const std::string& to);
// Deletes the entry of exactly that name (a link itself, not its target).
int EraseExact(const std::string& path);

// True when the path names an existing file; a folder does not count.
bool FileExists(const std::string& path);
// True when the path names an existing folder.
bool FolderExists(const std::string& path);

// True when the folder's rights deny this user making, replacing or removing
// a file in it, so that it takes another user (or more rights) to change its
// files: on POSIX its permissions for the effective user (a read-only file
// system does not count), on Windows its security as a trial file in it
// meets it. False too when the folder cannot be looked at.
bool DeniesWriting(const std::string& folder);
// True when the folder lies on a file system mounted read-only (a read-only
// volume on Windows), which no user may change files on; false too when the
// folder cannot be looked at.
bool OnReadOnlyVolume(const std::string& folder);

// Entries of a folder listing with their kinds.
struct Entry {
    std::string name;
    EntryKind kind = EntryKind::Unknown;
    // The file's number on its volume as the listing tells it, the same for
    // every name of one file (the inode on POSIX); 0 where the listing does
    // not tell it (Windows).
    std::uint64_t serial = 0;
};

// The folder as it lies on disk, whatever the letter case of the path's names,
// with the separator at its end; IoCode::FilenameTooLong when the path is over
// the system's limit.
int ResolveFolder(const std::string& path, std::string& resolved);
// Every entry of a folder (as ResolveFolder gives it) in listing order.
int ListFolder(const std::string& folder, std::vector<Entry>& entries);
// The kind of the entry a path names: with followLinks that of a link's
// target (Link for a link that leads nowhere), otherwise Link for any link.
// IoCode::FileNotFound when there is no entry.
int KindOf(const std::string& path, EntryKind& kind, bool followLinks = true);
// The entry a path names as the opens find it, for a look without a listing:
// exactly, else (where names are found by letter case on a system that keeps
// it) the one equal to it but for letter case; its name as on disk and its
// kind as KindOf tells it, a link not followed. IoCode::FileNotFound when
// there is none.
int FindEntry(const std::string& path, std::string& name, EntryKind& kind);
// 0 when the entry a path names goes by that very name on disk, or there is
// none; IoCode::NoUnicodeTranslation where the system reaches it through a
// name it spelled with a stand-in for bytes it cannot spell (under Wine, U+FFFD
// for a host name that is no UTF-8), so that a name made from it (a backup's)
// would be another entry's.
int SpelledAsOnDisk(const std::string& path);
// The length of the entry of exactly that name, a link not followed.
int SizeOf(const std::string& path, std::uint64_t& size);

// Which file a name leads to: its volume and its number there (device and
// inode on POSIX, volume serial and file index on Windows), whatever name or
// link reaches it, and how many names (hard links) it has.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint32_t names = 0;
};
// The identity of the file a path leads to, a link followed; on Windows
// told by the opened file, since Wine shows a Unix link as the file it leads
// to. IoCode::FileNotFound for no file (a link that leads nowhere too).
int IdentityOf(const std::string& path, FileIdentity& identity);

// How many names (hard links) the file of exactly that entry has.
int NameCount(const std::string& path, std::uint32_t& names);
// What a copy that is to replace the entry of exactly that name needs to know
// of it, in one look where the system allows it: its kind as KindOf tells it
// (links not followed; it comes in as the listing told it and stays so where
// the look fails), for a regular file its NameCount, and for a regular file of
// one name what a file put in its place keeps, as ReadKept tells it (keptCode
// its answer; the answer of the failed look where there was none).
struct Replaced {
    EntryKind kind = EntryKind::Unknown;
    std::uint32_t names = 1;
    Kept kept;
    int keptCode = 0;
};
int LookAtReplaced(const std::string& path, Replaced& replaced);
// The same in separate asks (KindOf, NameCount, ReadKept), where no one look
// tells it all.
int LookAtReplacedInParts(const std::string& path, Replaced& replaced);

// Holds off every other process from the same folder, in this program and
// any other run of it, until Unlock; waits at most waitMilliseconds for a
// run that holds it, then fails with IoCode::LockViolation. With
// sharedFile, where that file exists, the byte at SharedHoldOffset of it is
// locked as well (nothing is written to it): the hold that the Linux build and
// the Windows build under Wine both see, since Wine keeps a Windows byte-range
// lock as a POSIX record lock on the file. The Linux build locks for writing
// where it may open the file so, which is what makes the two locks meet.
int LockFolder(const std::string& folder, unsigned waitMilliseconds, Handle& lock,
               const std::string& sharedFile = {});
// Far beyond the end of any real file, so that no read or write of it meets the lock.
constexpr std::uint64_t SharedHoldOffset = std::uint64_t{1} << 62;
void UnlockFolder(Handle lock);

// The running process's number, which private temporary names carry.
unsigned long ProcessId();

// The last-write time in the MS-DOS date (high word) and time (low word)
// format, in local time. Fails when the time cannot be packed (before 1980 or
// after 2107).
int GetDosDateTime(Handle handle, std::uint32_t& dosDateTime);
// Sets the last-write time from the MS-DOS format; other times stay.
int SetDosDateTime(Handle handle, std::uint32_t dosDateTime);

// A test's view of the file services: the steps that change what is on disk
// or make it durable are told to the tap first, with the path or handle they
// work on; an answer other than 0 fails the step with that code before it
// runs. Opened steps come after a successful open for writing, to tell which
// path a handle stands for; their answer is not used. No tap is set in the
// programs.
enum class Step { Opened, Write, SetEnd, Sync, SyncFolder, JoinBatch, SyncBatch, MoveNew, MoveOver, Erase };
using Tap = std::function<int(Step step, const std::string& path, Handle handle)>;
void SetTap(Tap tap);
// Asks the tap, if one is set; for the implementations of the steps.
int Tapped(Step step, const std::string& path, Handle handle = InvalidHandle);

}  // namespace FileServices
