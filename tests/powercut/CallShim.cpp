// Loaded into quendrix-cli with LD_PRELOAD by the tests of this folder: it
// sees the system's own calls that decide what reaches the disk, after the
// program's layers are done with them.
//   QUENDRIX_SHIM_LOG=FILE   one line per call: what, result, errno, the
//                            file's device:inode, kind, path (and the target
//                            of a rename, with its folder's device:inode)
//   QUENDRIX_SHIM_STOP=WHAT:N  stops the process (SIGSTOP) right after its Nth
//                            call of WHAT (rename, fsync, syncfs, unlink,
//                            write, close or any): a power cut can then be
//                            made at exactly that point
//   QUENDRIX_SHIM_FAIL=datasync  fsync and fdatasync of regular files and
//                            syncfs fail with EIO, as on a failing disk
//   QUENDRIX_SHIM_MARK=FILE  "loaded" once the shim is in the process, then
//                            "stopped WHAT N" right before the stop above:
//                            a cut shows there that its run got that far
// Writes, truncations and closes count for files only, not for the
// program's output.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int logFd = -1;
const char* stopWhat = nullptr;
long stopAt = 0;
bool failDataSync = false;
int markFd = -1;
std::atomic<long> counted{0};

void Mark(const char* text)
{
    if (markFd >= 0) syscall(SYS_write, markFd, text, strlen(text));
}

__attribute__((constructor)) void Start()
{
    if (const char* path = getenv("QUENDRIX_SHIM_LOG"))
        logFd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (const char* stop = getenv("QUENDRIX_SHIM_STOP")) {
        static char what[32];
        const char* colon = strchr(stop, ':');
        if (colon && static_cast<std::size_t>(colon - stop) < sizeof what) {
            memcpy(what, stop, static_cast<std::size_t>(colon - stop));
            what[colon - stop] = 0;
            stopWhat = what;
            stopAt = atol(colon + 1);
        }
    }
    const char* fail = getenv("QUENDRIX_SHIM_FAIL");
    failDataSync = fail && strcmp(fail, "datasync") == 0;
    if (const char* path = getenv("QUENDRIX_SHIM_MARK"))
        markFd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    Mark("loaded\n");
}

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Seen {
    bool known = false;
    struct stat st {};
    char path[4096] = "";
};

Seen OfFd(int fd)
{
    Seen seen;
    seen.known = fstat(fd, &seen.st) == 0;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, seen.path, sizeof seen.path - 1);
    seen.path[n > 0 ? n : 0] = 0;
    return seen;
}

// A name relative to a folder's descriptor, as a full path, and what it names.
Seen OfName(int dirFd, const char* name)
{
    Seen seen;
    seen.known = fstatat(dirFd, name, &seen.st, AT_SYMLINK_NOFOLLOW) == 0;
    if (name[0] == '/' || dirFd == AT_FDCWD) {
        snprintf(seen.path, sizeof seen.path, "%s", name);
    } else {
        // Cut short where the two do not fit: the path is only reported.
        const Seen dir = OfFd(dirFd);
        const std::size_t head = strnlen(dir.path, sizeof seen.path - 2);
        memcpy(seen.path, dir.path, head);
        seen.path[head] = '/';
        const std::size_t tail = strnlen(name, sizeof seen.path - head - 2);
        memcpy(seen.path + head + 1, name, tail);
        seen.path[head + 1 + tail] = 0;
    }
    return seen;
}

// The folder that holds a name.
Seen FolderOf(int dirFd, const char* name)
{
    const char* slash = strrchr(name, '/');
    if (!slash) {
        if (dirFd == AT_FDCWD) return OfName(AT_FDCWD, ".");
        return OfFd(dirFd);
    }
    char folder[4096];
    snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - name), name);
    return OfName(dirFd, folder[0] ? folder : "/");
}

const char* KindOf(const Seen& seen)
{
    if (!seen.known) return "-";
    if (S_ISREG(seen.st.st_mode)) return "file";
    if (S_ISDIR(seen.st.st_mode)) return "dir";
    return "other";
}

void Log(const char* what, long result, int error, const Seen& seen, const char* to = nullptr,
         const Seen* toFolder = nullptr)
{
    if (logFd < 0) return;
    char line[9000];
    int n = snprintf(line, sizeof line, "%s\t%ld\t%d\t%lu:%lu\t%s\t%s", what, result, error,
                     static_cast<unsigned long>(seen.st.st_dev), static_cast<unsigned long>(seen.st.st_ino),
                     KindOf(seen), seen.path);
    if (to && toFolder && n > 0 && n < static_cast<int>(sizeof line))
        n += snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "\t%s\t%lu:%lu", to,
                      static_cast<unsigned long>(toFolder->st.st_dev), static_cast<unsigned long>(toFolder->st.st_ino));
    if (n <= 0) return;
    if (n >= static_cast<int>(sizeof line) - 1) n = static_cast<int>(sizeof line) - 2;
    line[n++] = '\n';
    syscall(SYS_write, logFd, line, static_cast<std::size_t>(n));
}

// Counts a finished call and stops the process at the chosen one; errno is
// kept for the caller.
void Finished(const char* what)
{
    if (!stopWhat || (strcmp(stopWhat, "any") != 0 && strcmp(stopWhat, what) != 0)) return;
    if (++counted == stopAt) {
        const int saved = errno;
        char mark[64];
        snprintf(mark, sizeof mark, "stopped %s %ld\n", stopWhat, stopAt);
        Mark(mark);
        raise(SIGSTOP);
        errno = saved;
    }
}

bool IsFile(const Seen& seen) { return seen.known && S_ISREG(seen.st.st_mode); }

template <typename Call>
long Around(const char* what, const char* logged, const Seen& seen, bool counts, Call call)
{
    const long result = call();
    const int error = result < 0 ? errno : 0;
    Log(logged, result, error, seen);
    if (counts) Finished(what);
    errno = error;
    return result;
}

int RenameAt(const char* logged, int oldDir, const char* oldName, int newDir, const char* newName,
             int (*call)(int, const char*, int, const char*, unsigned), unsigned flags)
{
    const Seen from = OfName(oldDir, oldName);
    const Seen folder = FolderOf(newDir, newName);
    const Seen to = OfName(newDir, newName);
    const int result = call(oldDir, oldName, newDir, newName, flags);
    const int error = result < 0 ? errno : 0;
    Log(logged, result, error, from, to.path, &folder);
    Finished("rename");
    errno = error;
    return result;
}

int DataSync(const char* logged, int fd, int (*call)(int))
{
    const Seen seen = OfFd(fd);
    if (failDataSync && (IsFile(seen) || strcmp(logged, "syncfs") == 0)) {
        Log(logged, -1, EIO, seen);
        errno = EIO;
        return -1;
    }
    return static_cast<int>(Around(strcmp(logged, "syncfs") == 0 ? "syncfs" : "fsync", logged, seen, true,
                                   [&] { return call(fd); }));
}

}  // namespace

extern "C" {

int renameat2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return RenameAt("renameat2", oldDir, oldName, newDir, newName, real, flags);
}

int renameat(int oldDir, const char* oldName, int newDir, const char* newName)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    static int (*const call)(int, const char*, int, const char*, unsigned) =
        [](int a, const char* b, int c, const char* d, unsigned) { return real(a, b, c, d); };
    return RenameAt("renameat", oldDir, oldName, newDir, newName, call, 0);
}

int rename(const char* oldName, const char* newName)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    static int (*const call)(int, const char*, int, const char*, unsigned) =
        [](int, const char* b, int, const char* d, unsigned) { return real(b, d); };
    return RenameAt("rename", AT_FDCWD, oldName, AT_FDCWD, newName, call, 0);
}

int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    return DataSync("fsync", fd, real);
}

int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    return DataSync("fdatasync", fd, real);
}

int syncfs(int fd)
{
    static const auto real = Real<int (*)(int)>("syncfs");
    return DataSync("syncfs", fd, real);
}

int unlinkat(int dirFd, const char* name, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    const Seen seen = OfName(dirFd, name);
    const Seen folder = FolderOf(dirFd, name);
    const int result = real(dirFd, name, flags);
    const int error = result < 0 ? errno : 0;
    Log("unlinkat", result, error, seen, seen.path, &folder);
    Finished("unlink");
    errno = error;
    return result;
}

int unlink(const char* name)
{
    static const auto real = Real<int (*)(const char*)>("unlink");
    const Seen seen = OfName(AT_FDCWD, name);
    const Seen folder = FolderOf(AT_FDCWD, name);
    const int result = real(name);
    const int error = result < 0 ? errno : 0;
    Log("unlink", result, error, seen, seen.path, &folder);
    Finished("unlink");
    errno = error;
    return result;
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    const Seen seen = OfFd(fd);
    if (!IsFile(seen)) return real(fd, buffer, count);
    return Around("write", "write", seen, true, [&] { return real(fd, buffer, count); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const Seen seen = OfFd(fd);
    return Around("write", "pwrite", seen, IsFile(seen), [&] { return real(fd, buffer, count, offset); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    const Seen seen = OfFd(fd);
    return Around("write", "pwrite", seen, IsFile(seen), [&] { return real(fd, buffer, count, offset); });
}

int ftruncate(int fd, off_t length)
{
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    const Seen seen = OfFd(fd);
    return static_cast<int>(Around("write", "ftruncate", seen, true, [&] { return real(fd, length); }));
}

int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    const Seen seen = OfFd(fd);
    if (!IsFile(seen)) return real(fd);
    return static_cast<int>(Around("close", "close", seen, true, [&] { return real(fd); }));
}

}  // extern "C"
