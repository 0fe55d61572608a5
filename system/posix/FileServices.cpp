// File services on POSIX, with the Windows rules the car data work relies on:
// names are found whatever their letter case, a file without write permission
// is read-only (for root too), a folder is no file, and failures carry the
// Windows error numbers.

#include "FileServices.h"
#include "IoError.h"
#include "LetterCase.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileServices {

const char Separator = '/';

namespace {

int FromErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case ENOENT: return IoCode::FileNotFound;
    case ENOTDIR: return IoCode::PathNotFound;
    case EMFILE:
    case ENFILE: return IoCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return IoCode::AccessDenied;
    case EBADF: return IoCode::InvalidHandle;
    case ENOMEM: return IoCode::NotEnoughMemory;
    case EXDEV: return IoCode::NotSameDevice;
    case EROFS: return IoCode::WriteProtect;
    case ETXTBSY:
    case EBUSY: return IoCode::SharingViolation;
    case EINVAL: return IoCode::InvalidParameter;
    case ENOSPC:
    case EDQUOT: return IoCode::SystemDiskFull;
    case ENOTEMPTY: return IoCode::DirNotEmpty;
    case EEXIST: return IoCode::AlreadyExists;
    case ENAMETOOLONG: return IoCode::FilenameTooLong;
    case EFBIG: return IoCode::FileTooLarge;
    case EIO: return IoCode::IoDevice;
    case ELOOP: return IoCode::CantResolveFilename;
    default: return IoCode::GenFailure;
    }
}

int LastError() { return FromErrno(errno); }

// The folders this process holds (LockFolder), each with its descriptor: a
// name in one of them is reached from the descriptor rather than by walking
// the whole path again, for each of the many steps a run takes per car.
struct HeldFolder {
    std::string path;  // with its separator at the end
    int fd;
    mutable long group;  // the folder's group, -1 where unknown, NotLooked until asked (GroupOf)
    int shared;  // the file of the shared hold, -1 where none is held
};

constexpr long NotLooked = -2;

// Looked at only by the first copy that needs it: a scan never does.
long GroupOf(const HeldFolder& folder)
{
    if (folder.group == NotLooked) {
        struct stat st;
        folder.group = fstat(folder.fd, &st) == 0 ? static_cast<long>(st.st_gid) : -1L;
    }
    return folder.group;
}

std::string HeldPath(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::vector<HeldFolder>& HeldFolders()
{
    static std::vector<HeldFolder> held;
    return held;
}

// A path as a folder's descriptor and a name in it, where the folder is held.
struct AtPath {
    int dir;
    const char* name;
    const HeldFolder* held;
};

AtPath At(const std::string& path)
{
    for (const HeldFolder& folder : HeldFolders()) {
        const std::size_t length = folder.path.size();
        if (path.size() > length && path.compare(0, length, folder.path) == 0 &&
            path.find('/', length) == std::string::npos)
            return {folder.fd, path.c_str() + length, &folder};
    }
    return {AT_FDCWD, path.c_str(), nullptr};
}

int LstatAt(const std::string& path, struct stat& st)
{
    const AtPath at = At(path);
    return fstatat(at.dir, at.name, &st, AT_SYMLINK_NOFOLLOW);
}

int StatAt(const std::string& path, struct stat& st)
{
    const AtPath at = At(path);
    return fstatat(at.dir, at.name, &st, 0);
}

int OpenAt(const std::string& path, int flags, mode_t mode = 0)
{
    const AtPath at = At(path);
    return openat(at.dir, at.name, flags, mode);
}

// Order of names as a Windows folder lists them: letter case does not count.
bool ListedBefore(const std::string& a, const std::string& b)
{
    int c = CompareIgnoringCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

// Each entry of the open folder dir, "." and ".." included, to each(entry);
// 0 or the failure of a read, after which the listing is not whole. Read into
// a buffer on the stack: opendir allocates one for every listing.
template <typename Each>
int ReadEntries(int dir, Each each)
{
    alignas(dirent64) char buffer[32768];
    ssize_t got;
    while ((got = getdents64(dir, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            each(*entry);
        }
    }
    return got < 0 ? LastError() : 0;
}

// The name in the open folder dir that equals name but for letter case; the
// first in listing order where several do.
bool FindIgnoringCaseIn(int dir, const std::string& name, std::string& found)
{
    bool any = false;
    ReadEntries(dir, [&](const dirent64& entry) {
        if (SameIgnoringCase(entry.d_name, name) && (!any || ListedBefore(entry.d_name, found))) {
            found = entry.d_name;
            any = true;
        }
    });
    return any;
}

bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool any = FindIgnoringCaseIn(dir, name, found);
    close(dir);
    return any;
}

// Finds what a path names on disk when its components differ from the names
// there in letter case only. Answers 0 with the path of the existing entry,
// IoCode::FileNotFound with the existing folder and the last name as given (where a
// new file would go), or IoCode::PathNotFound when a folder on the way is missing.
// seen, where given, is the entry's lstat where the path names it as spelt.
int Resolve(const std::string& path, std::string& resolved, struct stat* seen = nullptr)
{
    struct stat st;
    if (LstatAt(path, st) == 0) {
        resolved = path;
        if (seen) *seen = st;
        return 0;
    }
    const int missing = errno;
    if (missing != ENOENT && missing != ENOTDIR) {
        resolved = path;
        return FromErrno(missing);
    }
    // Where the folder of the last name opens as spelt, only that name can
    // differ in letter case: one listing, no look at each folder on the way.
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (missing == ENOENT && !name.empty() && name != "." && name != "..") {
        const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
        const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            std::string found;
            const bool any = FindIgnoringCaseIn(dir, name, found);
            close(dir);
            resolved = folder + (any ? found : name);
            return any && lstat(resolved.c_str(), &st) == 0 ? 0 : IoCode::FileNotFound;
        }
    }

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string current = (!path.empty() && path[0] == '/') ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string candidate = current + parts[i];
        bool exists = lstat(candidate.c_str(), &st) == 0;
        if (!exists && parts[i] != "." && parts[i] != "..") {
            std::string found;
            if (FindIgnoringCase(current, parts[i], found)) {
                candidate = current + found;
                exists = lstat(candidate.c_str(), &st) == 0;
            }
        }
        if (!exists) {
            resolved = candidate;
            return last ? IoCode::FileNotFound : IoCode::PathNotFound;
        }
        if (!last) {
            struct stat target;
            if (stat(candidate.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
                resolved = candidate;
                return IoCode::PathNotFound;
            }
        }
        current = last ? candidate : candidate + "/";
    }
    resolved = current;
    return 0;
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A write over a file-size limit must fail with EFBIG and its text rather
// than end the program by its signal, in the window and the command line alike.
void IgnoreFileSizeSignal()
{
    static const bool ignored = [] {
        signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// The MS-DOS date (high word) and time (low word) of a time in local time;
// false where the format cannot hold it (before 1980, after 2107).
bool DosOf(time_t seconds, std::uint32_t& dosDateTime)
{
    // Most files of a folder share their time, and localtime_r costs more
    // than the rest of a car's copy in user time: the last answer is kept.
    // The zone is the one localtime_r read once for the process, so the same
    // time always has the same answer, whatever the offset of other times.
    thread_local time_t lastSeconds = 0;
    thread_local std::uint32_t lastDos = 0;
    thread_local int lastAnswer = -1;
    if (lastAnswer >= 0 && seconds == lastSeconds) {
        dosDateTime = lastDos;
        return lastAnswer != 0;
    }
    lastSeconds = seconds;
    lastAnswer = 0;
    struct tm local;
    if (!localtime_r(&seconds, &local)) return false;
    int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return false;
    std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) |
                                                    local.tm_mday);
    std::uint32_t time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                                    (local.tm_sec / 2));
    dosDateTime = (date << 16) | time;
    lastDos = dosDateTime;
    lastAnswer = 1;
    return true;
}

Kept KeptOf(const struct stat& st)
{
    Kept kept;
    kept.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    kept.owner = static_cast<std::uint32_t>(st.st_uid);
    kept.group = static_cast<std::uint32_t>(st.st_gid);
    kept.known = true;
    return kept;
}

void FillFacts(const struct stat& st, Facts* facts)
{
    if (!facts) return;
    facts->size = static_cast<std::uint64_t>(st.st_size);
    facts->kept = CopyKept(KeptOf(st));
    facts->dated = DosOf(st.st_mtim.tv_sec, facts->dosDateTime);
}

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// An entry that a run may open as a car file: a regular file, or a link to
// one that belongs to the user who runs Quendrix or to the owner of the file
// it leads to, so that a link planted in a folder others may write never
// leads a run to a file its own owner could not reach (the rule of the
// kernel's protected_symlinks). entry is what lstat tells of the name, target
// what stat tells of the file it leads to.
int CheckCarEntry(const std::string& path, const struct stat& entry, struct stat& target)
{
    if (!S_ISLNK(entry.st_mode)) {
        target = entry;
        return S_ISREG(entry.st_mode) ? 0 : IoCode::AccessDenied;
    }
    if (StatAt(path, target) != 0) return errno == ENOENT || errno == ELOOP ? IoCode::AccessDenied : LastError();
    if (!S_ISREG(target.st_mode)) return IoCode::AccessDenied;
    if (entry.st_uid != geteuid() && entry.st_uid != target.st_uid) return IoCode::AccessDenied;
    return 0;
}

// The end of an open that went well: its facts where asked for, its handle,
// and the tap told of an open for writing.
int Handed(int fd, const struct stat& st, Facts* facts, const std::string& path, bool forWriting, Handle& handle)
{
    FillFacts(st, facts);
    handle = fd;
    if (forWriting) Tapped(Step::Opened, path, handle);
    return 0;
}

// Opens an existing file, trying the path as given before searching for it
// by letter case. O_NONBLOCK: a pipe must never hold the program. What the
// name leads to is looked at before the open, so that no device is ever
// opened, and the file opened must be the one looked at.
int OpenExisting(const std::string& path, int flags, bool forWriting, EntryKind known, Handle& handle,
                 Facts* facts = nullptr)
{
    handle = InvalidHandle;
    if (forWriting) IgnoreFileSizeSignal();
    flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    static const bool privileged = geteuid() == 0;
    if (known == EntryKind::Regular) {
        // The listing has looked: a regular file and no link, which
        // O_NOFOLLOW keeps so. Without privileges the kernel refuses a file
        // without write permission for writing; only root needs the look.
        int fd = OpenAt(path, flags | O_NOFOLLOW);
        if (fd >= 0) {
            if (forWriting && !privileged) {
                handle = fd;
                Tapped(Step::Opened, path, handle);
                return 0;
            }
            struct stat st;
            if (fstat(fd, &st) != 0) {
                int code = LastError();
                close(fd);
                return code;
            }
            if (!S_ISREG(st.st_mode) || (forWriting && IsReadOnly(st))) {
                close(fd);
                return IoCode::AccessDenied;
            }
            return Handed(fd, st, facts, path, forWriting, handle);
        }
        // Anything else (a link put there since, a name in another letter
        // case) takes the look below.
        if (errno != ELOOP && errno != ENOENT && errno != ENOTDIR) return LastError();
    }
    std::string resolved = path;
    struct stat entry;
    if (LstatAt(path, entry) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return LastError();
        if (int code = Resolve(path, resolved)) return code;
        if (LstatAt(resolved, entry) != 0) return LastError();
    }
    struct stat target;
    if (int code = CheckCarEntry(resolved, entry, target)) return code;
    if (forWriting && IsReadOnly(target)) return IoCode::AccessDenied;
    int fd = OpenAt(resolved, flags);
    if (fd < 0) return LastError();
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_dev != target.st_dev || opened.st_ino != target.st_ino ||
        !S_ISREG(opened.st_mode)) {
        // Swapped since the look.
        close(fd);
        return IoCode::AccessDenied;
    }
    return Handed(fd, opened, facts, path, forWriting, handle);
}

}  // namespace

std::size_t FolderPartLength(const std::string& fileName)
{
    std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

int OpenReadWrite(const std::string& path, Handle& handle, EntryKind known)
{
    return OpenExisting(path, O_RDWR, true, known, handle);
}

int OpenRead(const std::string& path, Handle& handle, EntryKind known, Facts* facts)
{
    return OpenExisting(path, O_RDONLY, false, known, handle, facts);
}

int OpenExclusive(const std::string& path, Handle& handle)
{
    // POSIX shares every file; the folder lock keeps other runs away.
    return OpenExisting(path, O_RDWR, true, EntryKind::Unknown, handle);
}

int ReadKept(const std::string& path, Kept& kept, bool ofCopy)
{
    struct stat st;
    if (StatAt(path, st) != 0) return LastError();
    if (!S_ISREG(st.st_mode) || (!ofCopy && IsReadOnly(st))) return IoCode::AccessDenied;
    kept = ofCopy ? CopyKept(KeptOf(st)) : KeptOf(st);
    return 0;
}

Kept CopyKept(const Kept& source)
{
    // A copy keeps none of the set-id bits: it is data, and its owner must
    // be able to write and so remove it.
    Kept kept = source;
    kept.mode = (source.mode & 0777) | 0200;
    return kept;
}

namespace {

// The process's umask, read once: it is only set at start-up.
mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        const mode_t old = umask(022);
        umask(old);
        return old;
    }();
    return mask;
}

}  // namespace

int CreateNew(const std::string& path, Handle& handle, const Kept* like)
{
    handle = InvalidHandle;
    IgnoreFileSizeSignal();
    const AtPath at = At(path);
    int fd = openat(at.dir, at.name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    like && like->known ? static_cast<mode_t>(like->mode & 0777) | 0600 : 0666);
    if (fd < 0) return LastError();
    Tapped(Step::Opened, path, fd);
    if (like && like->known) {
        // A new file is this process's, in its group or the folder's (as the
        // folder's set-group-id bit or the file system has it): where those
        // are one and the file it is like is theirs too, it has its owners.
        static const uid_t user = geteuid();
        static const gid_t group = getegid();
        const bool owned = like->owner == user && like->group == group && at.held &&
                           GroupOf(*at.held) == static_cast<long>(group);
        // The owner first: a change of owner clears the set-id bits. Only
        // root may give a file away; anyone else keeps their own.
        if (!owned && fchown(fd, static_cast<uid_t>(like->owner), static_cast<gid_t>(like->group)) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like->group));
        // The open made the mode already where the umask left it whole and
        // no set-id bit is asked for.
        const mode_t mode = static_cast<mode_t>(like->mode);
        if ((mode & 07000) != 0 || (mode & CurrentUmask()) != 0) fchmod(fd, mode);
    }
    handle = fd;
    return 0;
}

namespace {

// One read or write, repeated until count bytes went or the file ended (a
// call that moves nothing); an interrupted call is made again. step(done)
// moves what is left after done bytes and answers as read and write do.
template <typename Step>
int Repeat(std::size_t count, std::size_t& done, Step step)
{
    done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool PastTheLimit(std::uint64_t position, std::size_t count)
{
    return position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - count;
}

}  // namespace

int Read(Handle handle, void* buffer, std::size_t count, std::size_t& got)
{
    auto* bytes = static_cast<char*>(buffer);
    return Repeat(count, got, [&](std::size_t done) {
        return read(static_cast<int>(handle), bytes + done, count - done);
    });
}

int Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written)
{
    written = 0;
    if (handle == InvalidHandle) return IoCode::InvalidHandle;
    if (int code = Tapped(Step::Write, {}, handle)) return code;
    const auto* bytes = static_cast<const char*>(buffer);
    return Repeat(count, written, [&](std::size_t done) {
        return write(static_cast<int>(handle), bytes + done, count - done);
    });
}

int ReadAt(Handle handle, std::uint64_t position, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (PastTheLimit(position, count)) return IoCode::InvalidParameter;
    auto* bytes = static_cast<char*>(buffer);
    return Repeat(count, got, [&](std::size_t done) {
        return pread(static_cast<int>(handle), bytes + done, count - done, static_cast<off_t>(position + done));
    });
}

int WriteAt(Handle handle, std::uint64_t position, const void* buffer, std::size_t count, std::size_t& written)
{
    written = 0;
    if (handle == InvalidHandle) return IoCode::InvalidHandle;
    if (int code = Tapped(Step::Write, {}, handle)) return code;
    if (PastTheLimit(position, count)) return IoCode::InvalidParameter;
    const auto* bytes = static_cast<const char*>(buffer);
    return Repeat(count, written, [&](std::size_t done) {
        return pwrite(static_cast<int>(handle), bytes + done, count - done, static_cast<off_t>(position + done));
    });
}

int Seek(Handle handle, std::uint64_t position)
{
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return IoCode::InvalidParameter;
    if (lseek(static_cast<int>(handle), static_cast<off_t>(position), SEEK_SET) < 0)
        return LastError();
    return 0;
}

int SetEnd(Handle handle)
{
    if (int code = Tapped(Step::SetEnd, {}, handle)) return code;
    off_t position = lseek(static_cast<int>(handle), 0, SEEK_CUR);
    if (position < 0) return LastError();
    if (ftruncate(static_cast<int>(handle), position) != 0) return LastError();
    return 0;
}

int Sync(Handle handle)
{
    if (int code = Tapped(Step::Sync, {}, handle)) return code;
    if (fsync(static_cast<int>(handle)) != 0) return LastError();
    return 0;
}

namespace {

// Runs a sync on a descriptor of the folder, the held one where it is held;
// a file system that cannot sync a folder (EINVAL) keeps its names without
// being asked.
int OnFolder(const std::string& folder, int (*sync)(int))
{
    const std::string path = HeldPath(folder);
    for (const HeldFolder& held : HeldFolders())
        if (held.path == path) return sync(held.fd) == 0 || errno == EINVAL ? 0 : LastError();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    int code = sync(fd) == 0 || errno == EINVAL ? 0 : LastError();
    close(fd);
    return code;
}

}  // namespace

int SyncFolder(const std::string& folder)
{
    if (int code = Tapped(Step::SyncFolder, folder)) return code;
    return OnFolder(folder, fsync);
}

int JoinBatch(Handle handle)
{
    // The batch's one syncfs takes the file's data along.
    return Tapped(Step::JoinBatch, {}, handle);
}

int SyncBatch(const std::string& folder)
{
    if (int code = Tapped(Step::SyncBatch, folder)) return code;
    return OnFolder(folder, syncfs);
}

int GetSize(Handle handle, std::uint64_t& size)
{
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return LastError();
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int Close(Handle handle)
{
    if (close(static_cast<int>(handle)) != 0 && errno != EINTR) return LastError();
    return 0;
}

int Erase(const std::string& path)
{
    if (int code = Tapped(Step::Erase, path)) return code;
    // The path as given is looked at once; only a name in another letter
    // case takes the search and a look at what it found.
    std::string resolved = path;
    struct stat st;
    if (LstatAt(path, st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return LastError();
        if (int code = Resolve(path, resolved)) return code;
        if (LstatAt(resolved, st) != 0) return LastError();
    }
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st))) return IoCode::AccessDenied;
    const AtPath at = At(resolved);
    if (unlinkat(at.dir, at.name, 0) != 0) return LastError();
    return 0;
}

int MoveNew(const std::string& from, const std::string& to)
{
    if (int code = Tapped(Step::MoveNew, to)) return code;
    const AtPath source = At(from);
    const AtPath target = At(to);
    if (renameat2(source.dir, source.name, target.dir, target.name, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: a hard link never replaces either.
    if (link(from.c_str(), to.c_str()) != 0) return LastError();
    unlink(from.c_str());
    return 0;
}

int MoveOver(const std::string& from, const std::string& to)
{
    if (int code = Tapped(Step::MoveOver, to)) return code;
    const AtPath source = At(from);
    const AtPath target = At(to);
    if (renameat(source.dir, source.name, target.dir, target.name) != 0) return LastError();
    return 0;
}

int EraseExact(const std::string& path)
{
    if (int code = Tapped(Step::Erase, path)) return code;
    const AtPath at = At(path);
    if (unlinkat(at.dir, at.name, 0) != 0) return errno == EISDIR ? IoCode::AccessDenied : LastError();
    return 0;
}

int ResolveFolder(const std::string& path, std::string& resolved)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.size() >= PATH_MAX) return IoCode::FilenameTooLong;
    struct stat st;
    st.st_mode = 0;
    if (int code = Resolve(folder, resolved, &st)) return code == IoCode::FileNotFound ? IoCode::PathNotFound : code;
    // A folder as spelt is no link: its look stands for the link's target's.
    if (!S_ISDIR(st.st_mode) && stat(resolved.c_str(), &st) != 0)
        return LastError() == IoCode::FileNotFound ? IoCode::PathNotFound : LastError();
    if (!S_ISDIR(st.st_mode)) return IoCode::PathNotFound;
    if (resolved.empty() || resolved.back() != '/') resolved += '/';
    return 0;
}

int ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    // A held folder is listed from its descriptor, as every other step in it
    // reaches it.
    const std::string path = HeldPath(folder);
    const HeldFolder* held = nullptr;
    for (const HeldFolder& h : HeldFolders())
        if (h.path == path) held = &h;
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const int dir = held ? openat(held->fd, ".", flags) : open(folder.empty() ? "." : folder.c_str(), flags);
    if (dir < 0) return errno == ENOENT || errno == ENOTDIR ? IoCode::PathNotFound : LastError();
    const int code = ReadEntries(dir, [&entries](const dirent64& entry) {
        if (std::strcmp(entry.d_name, ".") == 0 || std::strcmp(entry.d_name, "..") == 0) return;
        EntryKind kind = EntryKind::Unknown;
        switch (entry.d_type) {
        case DT_REG: kind = EntryKind::Regular; break;
        case DT_DIR: kind = EntryKind::Folder; break;
        case DT_LNK: kind = EntryKind::Link; break;
        case DT_UNKNOWN: kind = EntryKind::Unknown; break;
        default: kind = EntryKind::Other; break;
        }
        entries.push_back({entry.d_name, kind, static_cast<std::uint64_t>(entry.d_ino)});
    });
    close(dir);
    if (code != 0) {
        entries.clear();
        return code;
    }
    // In ListedBefore's order, with each name folded once rather than in
    // every comparison: the sort is most of what a large listing costs, so
    // it moves places, not names. Bytes compare as unsigned characters in both.
    std::vector<std::string> folded;
    folded.reserve(entries.size());
    for (const Entry& entry : entries) folded.push_back(FoldedName(entry.name));
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&entries, &folded](std::size_t a, std::size_t b) {
        const int c = folded[a].compare(folded[b]);
        return c != 0 ? c < 0 : entries[a].name < entries[b].name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries.swap(sorted);
    return 0;
}

int FullPath(const std::string& path, std::string& full)
{
    full = path;
    return 0;
}

int KindOf(const std::string& path, EntryKind& kind, bool followLinks)
{
    struct stat st;
    if ((followLinks ? StatAt(path, st) : LstatAt(path, st)) == 0) {
        kind = KindOfMode(st.st_mode);
        return 0;
    }
    if (errno != ENOENT) return LastError();
    if (lstat(path.c_str(), &st) != 0) return LastError();
    kind = EntryKind::Link;
    return 0;
}

int FindEntry(const std::string& path, std::string& name, EntryKind& kind)
{
    std::string resolved;
    if (int code = Resolve(path, resolved)) return code;
    struct stat st;
    if (LstatAt(resolved, st) != 0) return LastError();
    kind = KindOfMode(st.st_mode);
    name = resolved.substr(FolderPartLength(resolved));
    return 0;
}

int SizeOf(const std::string& path, std::uint64_t& size)
{
    struct stat st;
    if (LstatAt(path, st) != 0) return LastError();
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int IdentityOf(const std::string& path, FileIdentity& identity)
{
    struct stat st;
    if (StatAt(path, st) != 0) return errno == ELOOP ? IoCode::FileNotFound : LastError();
    identity.volume = static_cast<std::uint64_t>(st.st_dev);
    identity.index = static_cast<std::uint64_t>(st.st_ino);
    identity.names = static_cast<std::uint32_t>(st.st_nlink);
    return 0;
}

int NameCount(const std::string& path, std::uint32_t& names)
{
    struct stat st;
    if (LstatAt(path, st) != 0) return LastError();
    names = static_cast<std::uint32_t>(st.st_nlink);
    return 0;
}

int LookAtReplaced(const std::string& path, Replaced& replaced)
{
    struct stat st;
    if (LstatAt(path, st) == 0) {
        replaced.kind = KindOfMode(st.st_mode);
        if (!S_ISREG(st.st_mode)) {
            replaced.keptCode = IoCode::AccessDenied;
            return 0;
        }
        replaced.names = static_cast<std::uint32_t>(st.st_nlink);
        // Not a link, so what ReadKept would look at is what this look saw.
        replaced.keptCode = IsReadOnly(st) ? IoCode::AccessDenied : 0;
        if (replaced.keptCode == 0) replaced.kept = KeptOf(st);
        return 0;
    }
    // The rare ways of KindOf's, as they are.
    return LookAtReplacedInParts(path, replaced);
}

namespace {

// Tries take until it holds, polling for at most waitMilliseconds: 0 once
// held or where the file system has no such locks (the work goes on
// unguarded), LockViolation when still taken, else the failure's code.
template <typename Take>
int TakeWithin(unsigned waitMilliseconds, Take take)
{
    constexpr unsigned step = 10;
    for (unsigned waited = 0;; waited += step) {
        if (take() == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EACCES) {
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;
            return LastError();
        }
        if (waited >= waitMilliseconds) return IoCode::LockViolation;
        struct timespec pause{0, static_cast<long>(step) * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

// The shared hold's file opened, for writing where this user may: the
// Windows build's lock under Wine is a reader's, which only a writer's lock
// meets. -1 where it is missing or no regular file. Never blocks, never writes.
int OpenSharedFile(const std::string& path)
{
    std::string resolved;
    struct stat st;
    if (Resolve(path, resolved) != 0 || stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    constexpr int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = open(resolved.c_str(), O_RDWR | flags);
    if (fd < 0) fd = open(resolved.c_str(), O_RDONLY | flags);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int LockFolder(const std::string& folder, unsigned waitMilliseconds, Handle& lock, const std::string& sharedFile)
{
    lock = InvalidHandle;
    // The folder itself carries the lock, so nothing new is written for it,
    // and a run that dies lets go of it with its descriptors.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    if (int code = TakeWithin(waitMilliseconds, [fd] { return flock(fd, LOCK_EX | LOCK_NB); })) {
        close(fd);
        return code;
    }
    // An open file description's lock (not a process's), so that no other
    // close of the same file in this process lets go of it; Wine's are the
    // process's locks of the wineserver, and the two kinds meet.
    int shared = sharedFile.empty() ? -1 : OpenSharedFile(sharedFile);
    if (shared >= 0) {
        struct flock range {};
        range.l_type = (fcntl(shared, F_GETFL) & O_ACCMODE) == O_RDWR ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(SharedHoldOffset);
        range.l_len = 1;
        if (int code = TakeWithin(waitMilliseconds, [&] { return fcntl(shared, F_OFD_SETLK, &range); })) {
            close(shared);
            close(fd);
            return code;
        }
    }
    lock = fd;
    HeldFolders().push_back({HeldPath(folder), fd, NotLooked, shared});
    return 0;
}

void UnlockFolder(Handle lock)
{
    if (lock == InvalidHandle) return;
    auto& held = HeldFolders();
    for (const HeldFolder& folder : held)
        if (folder.fd == static_cast<int>(lock) && folder.shared >= 0) close(folder.shared);
    held.erase(std::remove_if(held.begin(), held.end(),
                              [lock](const HeldFolder& folder) { return folder.fd == static_cast<int>(lock); }),
               held.end());
    close(static_cast<int>(lock));
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

bool FileExists(const std::string& path)
{
    std::string resolved;
    if (Resolve(path, resolved) != 0) return false;
    struct stat st;
    return stat(resolved.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

// A folder's path as it lies on disk, without the separators that close it.
bool ResolvedFolder(const std::string& path, std::string& resolved)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return Resolve(folder, resolved) == 0;
}

}  // namespace

bool FolderExists(const std::string& path)
{
    std::string resolved;
    if (!ResolvedFolder(path, resolved)) return false;
    struct stat st;
    return stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeniesWriting(const std::string& path)
{
    std::string resolved;
    if (!ResolvedFolder(path, resolved)) return false;
    // The effective user's rights, as the opens and renames meet them;
    // EROFS is the medium's, which no other user would get past either.
    if (faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) == 0) return false;
    return errno == EACCES || errno == EPERM;
}

// Every name a listing gives is the entry's own bytes here.
int SpelledAsOnDisk(const std::string&) { return 0; }

bool OnReadOnlyVolume(const std::string& path)
{
    std::string resolved;
    if (!ResolvedFolder(path, resolved)) return false;
    struct statvfs volume;
    return statvfs(resolved.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

int GetDosDateTime(Handle handle, std::uint32_t& dosDateTime)
{
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return LastError();
    return DosOf(st.st_mtim.tv_sec, dosDateTime) ? 0 : IoCode::InvalidParameter;
}

namespace {

// The local MS-DOS date and time as seconds; false where no such time is.
bool SecondsOf(std::uint32_t dosDateTime, time_t& seconds)
{
    std::uint32_t date = dosDateTime >> 16;
    std::uint32_t time = dosDateTime & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>((date >> 9) + 1980 - 1900);
    local.tm_mon = static_cast<int>(((date >> 5) & 0x0F) - 1);
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(time >> 11);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    // The local time as seconds: taken as UTC, then moved by the zone's
    // offset at that moment (twice, for a change of offset in between).
    // mktime would do the same, but it reads the zone's file on every call.
    const time_t asUtc = timegm(&local);
    if (asUtc == static_cast<time_t>(-1)) return false;
    seconds = asUtc;
    for (int pass = 0; pass < 2; ++pass) {
        struct tm there;
        if (!localtime_r(&seconds, &there)) return false;
        seconds = asUtc - there.tm_gmtoff;
    }
    return true;
}

}  // namespace

int SetDosDateTime(Handle handle, std::uint32_t dosDateTime)
{
    // As DosOf: the copies of a batch mostly set one date, kept with its seconds.
    thread_local std::uint32_t lastDos = 0;
    thread_local time_t lastSeconds = 0;
    thread_local bool known = false;
    time_t seconds = lastSeconds;
    if (!known || dosDateTime != lastDos) {
        if (!SecondsOf(dosDateTime, seconds)) return IoCode::InvalidParameter;
        lastDos = dosDateTime;
        lastSeconds = seconds;
        known = true;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds;
    times[1].tv_nsec = 0;
    if (futimens(static_cast<int>(handle), times) != 0) return LastError();
    return 0;
}

}  // namespace FileServices
