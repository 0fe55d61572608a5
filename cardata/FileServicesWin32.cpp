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

int OpenReadWrite(const std::string& path, Handle& handle)
{
    return OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    OPEN_EXISTING, handle);
}

int OpenRead(const std::string& path, Handle& handle)
{
    return OpenWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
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
