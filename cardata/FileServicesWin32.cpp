// File services on Windows, straight on the Win32 API. Paths are 8-bit text
// in the ANSI code page, so the "A" functions take them as they are; nothing
// is cut or normalised, and an over-long path fails with the system's own
// error. Failures hand on GetLastError() unchanged; the two rules of Windows
// that Wine does not keep (no replacing a read-only file, no year past 2107)
// are checked here as well, with the codes Windows gives.

#include "FileServices.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <limits>

namespace FileServices {

const char Separator = '\\';

namespace {

// The failing call's own error; a call that failed without saying why still
// must not look like a success.
int LastError()
{
    DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

HANDLE ToWin(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromWin(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

int OpenWith(const std::string& path, DWORD access, DWORD share, DWORD disposition, Handle& handle)
{
    HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        handle = InvalidHandle;
        return LastError();
    }
    handle = FromWin(h);
    return 0;
}

// ReadFile and WriteFile count in 32 bits.
DWORD Chunk(std::size_t count)
{
    constexpr std::size_t most = std::numeric_limits<DWORD>::max();
    return static_cast<DWORD>(count < most ? count : most);
}

}  // namespace

std::size_t FolderPartLength(const std::string& fileName)
{
    // A backslash or colon that is the second byte of a double-byte character
    // is part of that character, so lead bytes take their trail byte along.
    std::size_t length = 0;
    for (std::size_t i = 0; i < fileName.size();) {
        const auto byte = static_cast<BYTE>(fileName[i]);
        if (IsDBCSLeadByte(byte) && i + 1 < fileName.size()) {
            i += 2;
            continue;
        }
        if (byte == '\\' || byte == ':') length = i + 1;
        ++i;
    }
    return length;
}

namespace {

// Only a file on disk is a car file: a pipe, a console or a device is refused
// once it is open, before anything reads from it.
int RefuseAllButDiskFiles(int code, EntryKind known, Handle& handle)
{
    if (code != 0 || known == EntryKind::Regular) return code;
    if (GetFileType(ToWin(handle)) != FILE_TYPE_DISK) {
        CloseHandle(ToWin(handle));
        handle = InvalidHandle;
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace

int OpenReadWrite(const std::string& path, Handle& handle, EntryKind known)
{
    return RefuseAllButDiskFiles(OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          OPEN_EXISTING, handle),
                                 known, handle);
}

int OpenRead(const std::string& path, Handle& handle, EntryKind known)
{
    return RefuseAllButDiskFiles(
        OpenWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle), known, handle);
}

int OpenExclusive(const std::string& path, Handle& handle)
{
    return RefuseAllButDiskFiles(OpenWith(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, handle),
                                 EntryKind::Unknown, handle);
}

// The attributes a file of ours may take over from the one it replaces.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int ReadKept(const std::string& path, Kept& kept)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
    kept.mode = attributes & KeptAttributes;
    kept.known = true;
    return 0;
}

int CreateNew(const std::string& path, Handle& handle, const Kept* like)
{
    DWORD attributes = like && like->known ? (like->mode & KeptAttributes) : 0;
    // CREATE_NEW fails on any entry of the name, a link included.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        handle = InvalidHandle;
        int code = LastError();
        return code == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : code;
    }
    handle = FromWin(h);
    return 0;
}

int Create(const std::string& path, Handle& handle)
{
    return OpenWith(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, handle);
}

int Read(Handle handle, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (handle == InvalidHandle) return ERROR_INVALID_HANDLE;
    auto* bytes = static_cast<char*>(buffer);
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(ToWin(handle), bytes + got, Chunk(count - got), &n, nullptr)) return LastError();
        if (n == 0) break;
        got += n;
    }
    return 0;
}

int Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written)
{
    written = 0;
    if (handle == InvalidHandle) return ERROR_INVALID_HANDLE;
    const auto* bytes = static_cast<const char*>(buffer);
    while (written < count) {
        DWORD n = 0;
        if (!WriteFile(ToWin(handle), bytes + written, Chunk(count - written), &n, nullptr))
            return LastError();
        if (n == 0) break;
        written += n;
    }
    return 0;
}

int Seek(Handle handle, std::uint64_t position)
{
    if (handle == InvalidHandle) return ERROR_INVALID_HANDLE;
    // A position beyond the signed range arrives negative, and the system
    // refuses it with its own code.
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(position);
    if (!SetFilePointerEx(ToWin(handle), distance, nullptr, FILE_BEGIN)) return LastError();
    return 0;
}

int SetEnd(Handle handle)
{
    if (handle == InvalidHandle) return ERROR_INVALID_HANDLE;
    if (!SetEndOfFile(ToWin(handle))) return LastError();
    return 0;
}

int GetSize(Handle handle, std::uint64_t& size)
{
    LARGE_INTEGER length;
    if (!GetFileSizeEx(ToWin(handle), &length)) return LastError();
    size = static_cast<std::uint64_t>(length.QuadPart);
    return 0;
}

int Close(Handle handle)
{
    if (handle == InvalidHandle) return ERROR_INVALID_HANDLE;
    if (!CloseHandle(ToWin(handle))) return LastError();
    return 0;
}

int Erase(const std::string& path)
{
    if (!DeleteFileA(path.c_str())) return LastError();
    return 0;
}

int Rename(const std::string& from, const std::string& to, bool replace)
{
    // Windows refuses to replace a read-only file; Wine replaces it all the
    // same, so the rule is kept here too.
    if (replace) {
        DWORD attributes = GetFileAttributesA(to.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return ERROR_ACCESS_DENIED;
    }
    if (!MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return LastError();
    return 0;
}

int MoveNew(const std::string& from, const std::string& to)
{
    if (!MoveFileExA(from.c_str(), to.c_str(), 0)) {
        int code = LastError();
        return code == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : code;
    }
    return 0;
}

int EraseExact(const std::string& path) { return Erase(path); }

int MoveOver(const std::string& from, const std::string& to)
{
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return LastError();
    return 0;
}

int ResolveFolder(const std::string& path, std::string& resolved)
{
    // The system finds names whatever their letter case; only the separator
    // at the end is added.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        int code = LastError();
        return code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;
    resolved = path;
    if (FolderPartLength(resolved) != resolved.size()) resolved += '\\';
    return 0;
}

int ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        int code = LastError();
        return code == ERROR_FILE_NOT_FOUND ? 0 : code;
    }
    do {
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
        EntryKind kind = EntryKind::Regular;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) kind = EntryKind::Folder;
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) kind = EntryKind::Link;
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) kind = EntryKind::Other;
        entries.push_back({entry.cFileName, kind});
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return 0;
}

int KindOf(const std::string& path, EntryKind& kind, bool followLinks)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) kind = EntryKind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE) kind = EntryKind::Other;
    else kind = EntryKind::Regular;
    if (kind == EntryKind::Regular && !followLinks && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A link the system does not mark (Wine's, to a file of the host)
        // shows as a file whose final path is not its own.
        HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 0;
        char final[MAX_PATH * 4];
        char full[MAX_PATH * 4];
        DWORD finalLength = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED);
        CloseHandle(h);
        DWORD fullLength = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        if (finalLength == 0 || finalLength >= sizeof final || fullLength == 0 || fullLength >= sizeof full)
            return 0;
        const char* shown = final;
        if (std::strncmp(shown, "\\\\?\\", 4) == 0) shown += 4;
        if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, shown, -1, full, -1) != CSTR_EQUAL)
            kind = EntryKind::Link;
        return 0;
    }
    if (kind == EntryKind::Regular && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!followLinks) {
            kind = EntryKind::Link;
            return 0;
        }
        // A link: its target decides, and one that leads nowhere stays a link.
        HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            kind = EntryKind::Link;
            return 0;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            kind = EntryKind::Folder;
        else if (GetFileType(h) != FILE_TYPE_DISK)
            kind = EntryKind::Other;
        CloseHandle(h);
    }
    return 0;
}

int LockFolder(const std::string& folder, unsigned waitMilliseconds, Handle& lock)
{
    lock = InvalidHandle;
    // A named mutex, whose name comes from the folder's full path in one
    // letter case, so that every spelling of the folder meets the same one;
    // the system drops it with the last run that has it open.
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return length == 0 ? LastError() : ERROR_FILENAME_EXCED_RANGE;
    CharUpperBuffA(full, length);
    while (length > 3 && (full[length - 1] == '\\' || full[length - 1] == '/')) --length;
    std::uint64_t hash = 1469598103934665603ULL;
    for (DWORD i = 0; i < length; ++i) {
        char c = full[i] == '/' ? '\\' : full[i];
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char name[64];
    wsprintfA(name, "Local\\Quendrix-car-folder-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
              static_cast<unsigned long>(hash & 0xFFFFFFFFu));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) return LastError();
    DWORD waited = WaitForSingleObject(mutex, waitMilliseconds);
    // An abandoned mutex belonged to a run that died: it is ours now.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? ERROR_LOCK_VIOLATION : LastError();
    }
    lock = FromWin(mutex);
    return 0;
}

void UnlockFolder(Handle lock)
{
    if (lock == InvalidHandle) return;
    ReleaseMutex(ToWin(lock));
    CloseHandle(ToWin(lock));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int FindEntries(const std::string& mask, std::vector<std::string>& names)
{
    names.clear();
    WIN32_FIND_DATAA entry;
    // The search takes every kind of entry: files, folders, hidden and system ones.
    HANDLE search = FindFirstFileA(mask.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return LastError();
    do {
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
        names.emplace_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    // The search ends when it gives no further entry, whatever the reason.
    FindClose(search);
    return names.empty() ? ERROR_FILE_NOT_FOUND : 0;
}

int GetDosDateTime(Handle handle, std::uint32_t& dosDateTime)
{
    FILETIME written;
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (!GetFileTime(ToWin(handle), nullptr, nullptr, &written)) return LastError();
    if (!FileTimeToLocalFileTime(&written, &local)) return LastError();
    // The format ends with 2107; Wine would wrap a later year round to 1980.
    SYSTEMTIME fields;
    if (!FileTimeToSystemTime(&local, &fields)) return LastError();
    if (fields.wYear < 1980 || fields.wYear > 2107) return ERROR_INVALID_PARAMETER;
    if (!FileTimeToDosDateTime(&local, &date, &time)) return LastError();
    dosDateTime = (static_cast<std::uint32_t>(date) << 16) | time;
    return 0;
}

int SetDosDateTime(Handle handle, std::uint32_t dosDateTime)
{
    FILETIME local;
    FILETIME written;
    const auto date = static_cast<WORD>(dosDateTime >> 16);
    const auto time = static_cast<WORD>(dosDateTime & 0xFFFF);
    if (!DosDateTimeToFileTime(date, time, &local)) return LastError();
    if (!LocalFileTimeToFileTime(&local, &written)) return LastError();
    // Only the last-write time; creation and last access stay as they are.
    if (!SetFileTime(ToWin(handle), nullptr, nullptr, &written)) return LastError();
    return 0;
}

}  // namespace FileServices
