// File services on Windows, straight on the Win32 API. Paths are UTF-8 text,
// turned into UTF-16 for the wide functions here at the edge, so that every
// name reaches the system as it is, whatever the ANSI code page; names from
// the system come back as UTF-8. Nothing is cut; a long path is handed on in
// the \\?\ form, and a car folder over the limit that stays is refused as a
// whole. Failures hand on GetLastError() unchanged; the two rules of Windows
// that Wine does not keep (no replacing a read-only file, no year past 2107)
// are checked here as well, with the codes Windows gives.

#include "FileServices.h"
#include "WindowsText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sddl.h>

#include <cstring>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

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

// Wine's answer to an open of a Unix socket (ERROR_NO_SUCH_DEVICE, which
// these headers do not name).
constexpr int NoSuchDevice = 433;

// Wine's own calls between the paths Windows programs see and the host's
// Unix names; Windows has none of them.
using UnixNameOf = char*(CDECL*)(const WCHAR*);
using DosNameOf = WCHAR*(CDECL*)(const char*);
template <typename Call>
Call WineCall(const char* name)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

HANDLE ToWin(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromWin(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The \\?\ form hands a path to the file system as it is: there a doubled
// or forward separator is no separator, so they are made single backslashes.
void NormaliseSeparators(std::wstring& path, std::size_t from)
{
    std::wstring out = path.substr(0, from);
    for (std::size_t i = from; i < path.size(); ++i) {
        const wchar_t c = IsSeparator(path[i]) ? L'\\' : path[i];
        if (c == L'\\' && !out.empty() && out.back() == L'\\' && out.size() > from) continue;
        out += c;
    }
    path = out;
}

bool IsLongForm(const std::wstring& path) { return path.compare(0, 4, L"\\\\?\\") == 0; }

// The full path the system makes of a plain one: a relative path resolved,
// doubled separators made single, "." and ".." gone; empty when it cannot,
// with the reason in error where one is asked for.
std::wstring SystemFullPath(const std::wstring& wide, int* error = nullptr)
{
    int ignored = 0;
    int& code = error ? *error : ignored;
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        code = LastError();
        return {};
    }
    std::wstring full(length, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (got == 0 || got >= length) {
        code = got == 0 ? LastError() : ERROR_FILENAME_EXCED_RANGE;
        return {};
    }
    full.resize(got);
    return full;
}

// The limit that stays for a folder given in the plain form: its full path
// with the separator under MAX_PATH - 12 (room for an 8.3 name), as Windows
// has it for a folder; a program that is not long-path aware, the game among
// them, reaches nothing past it. Counted on the full path of a file in the
// folder, so that the folder (with a name of one letter) and every file below
// it are counted alike: ERROR_FILENAME_EXCED_RANGE past it.
int PlainFolderFits(const std::wstring& full)
{
    std::size_t folder = full.size();
    while (folder > 0 && !IsSeparator(full[folder - 1])) --folder;
    return full.empty() || folder >= MAX_PATH - 12 ? ERROR_FILENAME_EXCED_RANGE : 0;
}

// The path as the wide functions take it. A path of MAX_PATH or more in a
// folder that fits is passed in the \\?\ form, so that any file fits in a
// folder that fits, a private temporary name as well as the car's.
// A text that is no UTF-8 names nothing: ERROR_INVALID_NAME.
int WidePath(const std::string& path, std::wstring& wide)
{
    if (!WindowsText::ToWide(path, wide)) return ERROR_INVALID_NAME;
    if (IsLongForm(wide)) {
        NormaliseSeparators(wide, 4);
        return 0;
    }
    if (wide.size() < MAX_PATH) return 0;
    const std::wstring full = SystemFullPath(wide);
    if (int code = PlainFolderFits(full)) return code;
    if (full.size() >= 3 && full[1] == L':' && IsSeparator(full[2])) wide = L"\\\\?\\" + full;
    else if (full.compare(0, 2, L"\\\\") == 0) wide = L"\\\\?\\UNC\\" + full.substr(2);
    else return ERROR_FILENAME_EXCED_RANGE;
    NormaliseSeparators(wide, 4);
    return 0;
}

// INVALID_FILE_ATTRIBUTES with the error set.
DWORD AttributesOf(const std::string& path)
{
    std::wstring wide;
    if (int code = WidePath(path, wide)) {
        SetLastError(static_cast<DWORD>(code));
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(wide.c_str());
}

// Names that Windows takes for a device in any folder (CON, NUL, COM1 and so
// on, with any extension) and names ending in a dot or a space, which the
// system's calls trim and so reach another entry: none of them is the file
// the listing shows.
bool IsNoPlainName(const std::wstring& name)
{
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return true;
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* device : devices)
        if (stem == device) return true;
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t digit = stem[3];
        // The superscript digits count as well.
        return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
    }
    return false;
}

std::wstring LastName(const std::wstring& path)
{
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != L':') --start;
    return path.substr(start);
}

// A path whose last name is such a name: never opened, made or moved to.
bool IsRefused(const std::wstring& path)
{
    const std::wstring name = LastName(path);
    return !name.empty() && IsNoPlainName(name);
}

int OpenWith(const std::string& path, DWORD access, DWORD share, DWORD disposition, Handle& handle)
{
    std::wstring wide;
    if (int code = WidePath(path, wide)) {
        handle = InvalidHandle;
        return code;
    }
    if (IsRefused(wide)) {
        handle = InvalidHandle;
        return ERROR_ACCESS_DENIED;
    }
    HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        handle = InvalidHandle;
        // Wine's answer for a Unix socket: no file, refused as a pipe is.
        const int code = LastError();
        return code == NoSuchDevice ? ERROR_ACCESS_DENIED : code;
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
    // UTF-8 never has a separator byte inside a character; a forward slash
    // is a separator on Windows too.
    std::size_t length = 0;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (c == '\\' || c == '/' || c == ':') length = i + 1;
    }
    return length;
}

namespace {

// Only a file on disk is a car file: a pipe, a console or a device is refused
// once it is open, before anything reads from it. The listing's word is not
// enough: Wine lists a Unix FIFO or a link to a device as a plain file, and
// its open neither blocks nor fails, but a read would wait or never end.
int RefuseAllButDiskFiles(int code, EntryKind, Handle& handle)
{
    if (code != 0) return code;
    if (GetFileType(ToWin(handle)) != FILE_TYPE_DISK) {
        CloseHandle(ToWin(handle));
        handle = InvalidHandle;
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace

// The attributes a file of ours may take over from the one it replaces.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

namespace {

int Opened(int code, const std::string& path, const Handle& handle)
{
    if (code == 0) Tapped(Step::Opened, path, handle);
    return code;
}

}  // namespace

int OpenReadWrite(const std::string& path, Handle& handle, EntryKind known)
{
    const int code = RefuseAllButDiskFiles(
        OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle), known,
        handle);
    return Opened(code, path, handle);
}

int OpenRead(const std::string& path, Handle& handle, EntryKind known, Facts* facts)
{
    int code = RefuseAllButDiskFiles(
        OpenWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle), known, handle);
    if (code != 0 || !facts) return code;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(ToWin(handle), &information)) {
        code = LastError();
        CloseHandle(ToWin(handle));
        handle = InvalidHandle;
        return code;
    }
    facts->size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    Kept kept;
    kept.mode = information.dwFileAttributes & KeptAttributes;
    kept.known = true;
    facts->kept = CopyKept(kept);
    facts->dated = GetDosDateTime(handle, facts->dosDateTime) == 0;
    return 0;
}

int OpenExclusive(const std::string& path, Handle& handle)
{
    const int code = RefuseAllButDiskFiles(OpenWith(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, handle),
                                           EntryKind::Unknown, handle);
    return Opened(code, path, handle);
}


int ReadKept(const std::string& path, Kept& kept, bool ofCopy)
{
    DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
    // A copy never takes the read-only attribute: it could not be removed.
    if (!ofCopy && (attributes & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
    kept.mode = attributes & KeptAttributes;
    kept.known = true;
    return 0;
}

Kept CopyKept(const Kept& source)
{
    // The attributes kept are never the read-only one.
    return source;
}

int CreateNew(const std::string& path, Handle& handle, const Kept* like)
{
    handle = InvalidHandle;
    std::wstring wide;
    if (int code = WidePath(path, wide)) return code;
    if (IsRefused(wide)) return ERROR_ACCESS_DENIED;
    DWORD attributes = like && like->known ? (like->mode & KeptAttributes) : 0;
    // CREATE_NEW fails on any entry of the name, a link included.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        int code = LastError();
        return code == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : code;
    }
    handle = FromWin(h);
    Tapped(Step::Opened, path, handle);
    return 0;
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
    if (int code = Tapped(Step::Write, {}, handle)) return code;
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

int ReadAt(Handle handle, std::uint64_t position, void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (int code = Seek(handle, position)) return code;
    return Read(handle, buffer, count, got);
}

int WriteAt(Handle handle, std::uint64_t position, const void* buffer, std::size_t count, std::size_t& written)
{
    written = 0;
    if (int code = Seek(handle, position)) return code;
    return Write(handle, buffer, count, written);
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
    if (int code = Tapped(Step::SetEnd, {}, handle)) return code;
    if (!SetEndOfFile(ToWin(handle))) return LastError();
    return 0;
}

int Sync(Handle handle)
{
    if (int code = Tapped(Step::Sync, {}, handle)) return code;
    if (!FlushFileBuffers(ToWin(handle))) return LastError();
    return 0;
}

namespace {

// The moves are written through (MOVEFILE_WRITE_THROUGH); a flush of the
// folder itself is asked for where the file system allows it, and a refusal
// of the flush is no failure of the work.
int FlushFolder(const std::string& folder)
{
    std::wstring wide;
    if (int code = WidePath(folder, wide)) return code;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FlushFileBuffers(h);
    CloseHandle(h);
    return 0;
}

}  // namespace

int SyncFolder(const std::string& folder)
{
    if (int code = Tapped(Step::SyncFolder, folder)) return code;
    return FlushFolder(folder);
}

int JoinBatch(Handle handle)
{
    // Without the right to flush a whole volume, each file is flushed itself.
    if (int code = Tapped(Step::JoinBatch, {}, handle)) return code;
    if (!FlushFileBuffers(ToWin(handle))) return LastError();
    return 0;
}

int SyncBatch(const std::string& folder)
{
    if (int code = Tapped(Step::SyncBatch, folder)) return code;
    return FlushFolder(folder);
}

int FindEntry(const std::string& path, std::string& name, EntryKind& kind)
{
    // The system finds every name whatever its letter case.
    if (int code = KindOf(path, kind, false)) return code;
    name = path.substr(FolderPartLength(path));
    return 0;
}

int SpelledAsOnDisk(const std::string& path)
{
    // Only Wine lists a name with U+FFFD in place of the bytes of a host name
    // that are no UTF-8; its opens find the entry through that name all the
    // same, but a file made by it gets the bytes of U+FFFD.
    const std::size_t folder = FolderPartLength(path);
    if (path.find("\xEF\xBF\xBD", folder) == std::string::npos) return 0;
    static const auto unixName = WineCall<UnixNameOf>("wine_get_unix_file_name");
    if (!unixName) return 0;
    std::wstring wide;
    if (WidePath(path, wide) != 0) return 0;
    char* name = unixName(wide.c_str());
    if (!name) return 0;
    const std::string onHost = name;
    HeapFree(GetProcessHeap(), 0, name);
    const std::size_t slash = onHost.rfind('/');
    const std::string hostName = slash == std::string::npos ? onHost : onHost.substr(slash + 1);
    return hostName == path.substr(folder) ? 0 : ERROR_NO_UNICODE_TRANSLATION;
}

int SizeOf(const std::string& path, std::uint64_t& size)
{
    std::wstring wide;
    if (int code = WidePath(path, wide)) return code;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return LastError();
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return 0;
}

int IdentityOf(const std::string& path, FileIdentity& identity)
{
    Handle handle;
    if (int code = OpenWith(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, handle))
        return code;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(ToWin(handle), &information);
    const int code = known ? 0 : LastError();
    CloseHandle(ToWin(handle));
    if (!known) return code;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.names = information.nNumberOfLinks;
    return 0;
}

int NameCount(const std::string& path, std::uint32_t& names)
{
    FileIdentity identity;
    if (int code = IdentityOf(path, identity)) return code;
    names = identity.names;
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

namespace {

// Without the \\?\ that the final path carries; empty when it cannot be had.
std::wstring FinalPath(HANDLE h)
{
    const DWORD length = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    std::wstring final(length, L'\0');
    const DWORD got = GetFinalPathNameByHandleW(h, final.data(), length, FILE_NAME_NORMALIZED);
    if (got == 0 || got >= length) return {};
    final.resize(got);
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + final.substr(7);
    if (IsLongForm(final)) return final.substr(4);
    return final;
}

std::wstring FullPath(const std::wstring& path)
{
    const std::wstring full = SystemFullPath(path);
    if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + full.substr(7);
    if (IsLongForm(full)) return full.substr(4);
    return full;
}

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Whether the open file h is some other file than the entry that wide names
// in its folder: a link the system does not mark (Wine's Unix link, to a file
// anywhere on the host) has its target's final path, and a file reached on
// another volume than its folder's is not the folder's own. Its full path
// settles it at once when the two agree; a path spelled with 8.3 names is
// compared by its folder's final path and its name. False where the system
// cannot tell.
bool LeadsElsewhere(HANDLE h, const std::wstring& wide)
{
    const std::wstring final = FinalPath(h);
    const std::wstring full = FullPath(wide);
    if (final.empty() || full.empty()) return false;
    if (SameText(final, full)) return false;
    std::size_t cut = wide.size();
    while (cut > 0 && !IsSeparator(wide[cut - 1])) --cut;
    const std::wstring folderPath = cut > 0 ? wide.substr(0, cut) : L".";
    HANDLE folder = CreateFileW(folderPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return true;
    std::wstring inFolder = FinalPath(folder);
    BY_HANDLE_FILE_INFORMATION folderInformation;
    BY_HANDLE_FILE_INFORMATION fileInformation;
    const bool otherVolume = GetFileInformationByHandle(folder, &folderInformation) &&
                             GetFileInformationByHandle(h, &fileInformation) &&
                             folderInformation.dwVolumeSerialNumber != fileInformation.dwVolumeSerialNumber;
    CloseHandle(folder);
    if (inFolder.empty() || otherVolume) return true;
    if (!IsSeparator(inFolder.back())) inFolder += L'\\';
    return !SameText(final, inFolder + wide.substr(cut));
}

}  // namespace

namespace {

// Antivirus programs and indexers open a file that was just written, for a
// moment and often sharing nothing: a move or an erase that meets such an
// open (a sharing violation, or access denied while a delete is pending) is
// tried again for about a second before its failure counts. A read-only
// file (the one erased, or the one a move replaces) is refused for good and
// is not waited for.
bool IsReadOnly(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

template <typename Call>
int Retried(Call call, const std::wstring& path)
{
    static const DWORD pauses[] = {10, 20, 40, 80, 150, 200, 250, 250};
    for (std::size_t attempt = 0;; ++attempt) {
        if (call()) return 0;
        const int code = LastError();
        const bool passing = code == ERROR_SHARING_VIOLATION ||
                             (code == ERROR_ACCESS_DENIED && !IsReadOnly(path));
        if (!passing || attempt == sizeof pauses / sizeof pauses[0]) return code;
        Sleep(pauses[attempt]);
    }
}

}  // namespace

int Erase(const std::string& path)
{
    if (int code = Tapped(Step::Erase, path)) return code;
    std::wstring wide;
    if (int code = WidePath(path, wide)) return code;
    if (IsRefused(wide)) return ERROR_ACCESS_DENIED;
    // Erased by the handle that was looked at, so that what goes is the entry
    // itself: never a folder, a pipe or a device, and never, through a link
    // that the system does not mark (Wine's Unix link), its target somewhere
    // else. A marked link is opened itself, and it goes, not its target.
    bool refused = false;
    const int code = Retried(
        [&] {
            HANDLE h = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (h == INVALID_HANDLE_VALUE) return false;
            BY_HANDLE_FILE_INFORMATION information;
            bool erased = false;
            if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &information) ||
                (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (!(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && LeadsElsewhere(h, wide))) {
                refused = true;
            } else if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                SetLastError(ERROR_ACCESS_DENIED);
            } else {
                FILE_DISPOSITION_INFO disposition{TRUE};
                erased = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
            }
            const DWORD error = GetLastError();
            CloseHandle(h);
            SetLastError(error);
            return erased || refused;
        },
        wide);
    if (refused) return ERROR_ACCESS_DENIED;
    return code == NoSuchDevice ? ERROR_ACCESS_DENIED : code;
}

namespace {

int Move(const std::string& from, const std::string& to, DWORD flags)
{
    std::wstring wideFrom;
    std::wstring wideTo;
    if (int code = WidePath(from, wideFrom)) return code;
    if (int code = WidePath(to, wideTo)) return code;
    if (IsRefused(wideFrom) || IsRefused(wideTo)) return ERROR_ACCESS_DENIED;
    return Retried([&] { return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), flags) != 0; }, wideTo);
}

}  // namespace

int MoveNew(const std::string& from, const std::string& to)
{
    if (int code = Tapped(Step::MoveNew, to)) return code;
    int code = Move(from, to, MOVEFILE_WRITE_THROUGH);
    return code == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : code;
}

int EraseExact(const std::string& path) { return Erase(path); }

int MoveOver(const std::string& from, const std::string& to)
{
    if (int code = Tapped(Step::MoveOver, to)) return code;
    return Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int ResolveFolder(const std::string& path, std::string& resolved)
{
    // The system finds names whatever their letter case; only the separator
    // at the end is added.
    DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        int code = LastError();
        return code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;
    // Refused at the start when past the limit, rather than car by car.
    std::wstring wide;
    if (!WindowsText::ToWide(path, wide)) return ERROR_INVALID_NAME;
    if (!IsLongForm(wide)) {
        if (int code = PlainFolderFits(SystemFullPath(wide + L"\\x"))) return code;
    }
    resolved = path;
    if (FolderPartLength(resolved) != resolved.size()) resolved += '\\';
    return 0;
}

namespace {

// Windows marks every link in its listings; Wine, which alone exports
// wine_get_version, does not mark the host's.
bool ListingMarksLinks()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return !ntdll || !GetProcAddress(ntdll, "wine_get_version");
}

// Without "." and ".."; false when the search could not start.
template <typename Each>
bool Search(const std::string& mask, int& code, Each each)
{
    std::wstring wide;
    if ((code = WidePath(mask, wide)) != 0) return false;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wide.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        code = LastError();
        return false;
    }
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        each(entry);
    } while (FindNextFileW(search, &entry));
    // The search ends when it gives no further entry, whatever the reason.
    FindClose(search);
    return true;
}

}  // namespace

int ListFolder(const std::string& folder, std::vector<Entry>& entries)
{
    entries.clear();
    int code = 0;
    // Wine lists a Unix link, FIFO, socket or device as a plain file: there
    // the entry's kind is known only once it is looked at.
    static const EntryKind plain = ListingMarksLinks() ? EntryKind::Regular : EntryKind::Unknown;
    const bool searched = Search(folder + "*", code, [&](const WIN32_FIND_DATAW& entry) {
        EntryKind kind = plain;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) kind = EntryKind::Folder;
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) kind = EntryKind::Link;
        else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) || IsNoPlainName(entry.cFileName))
            kind = EntryKind::Other;
        entries.push_back({WindowsText::Utf8(entry.cFileName), kind});
    });
    if (!searched) return code == ERROR_FILE_NOT_FOUND ? 0 : code;
    return 0;
}

int FullPath(const std::string& path, std::string& full)
{
    std::wstring wide;
    if (!WindowsText::ToWide(path, wide)) return ERROR_INVALID_NAME;
    if (IsLongForm(wide) || wide.empty()) {
        full = path;
        return 0;
    }
    int code = 0;
    const std::wstring made = SystemFullPath(wide, &code);
    if (code != 0) return code;
    full = WindowsText::Utf8(made);
    return 0;
}

int KindOf(const std::string& path, EntryKind& kind, bool followLinks)
{
    std::wstring wide;
    if (int code = WidePath(path, wide)) return code;
    // A device's name or one the system trims is never the entry it seems.
    if (IsRefused(wide)) {
        if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return LastError();
        kind = EntryKind::Other;
        return 0;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Wine has no attributes for a Unix FIFO, socket or device (nor for
        // a link to one): an open for no access tells them, and never blocks.
        const int code = LastError();
        if (code != ERROR_INVALID_PARAMETER) return code;
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (LastError() != NoSuchDevice) return code;
            kind = EntryKind::Other;
            return 0;
        }
        const bool disk = GetFileType(h) == FILE_TYPE_DISK;
        const bool link = !followLinks && LeadsElsewhere(h, wide);
        CloseHandle(h);
        if (disk && !link) return code;
        kind = link ? EntryKind::Link : EntryKind::Other;
        return 0;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) kind = EntryKind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE) kind = EntryKind::Other;
    else kind = EntryKind::Regular;
    if (kind == EntryKind::Regular && !followLinks && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A link the system does not mark (Wine's, to a file of the host)
        // shows as a file reached elsewhere than by its own name.
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 0;
        if (LeadsElsewhere(h, wide)) kind = EntryKind::Link;
        CloseHandle(h);
        return 0;
    }
    if (kind == EntryKind::Regular && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!followLinks) {
            kind = EntryKind::Link;
            return 0;
        }
        // A link: its target decides, and one that leads nowhere stays a link.
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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

int LookAtReplaced(const std::string& path, Replaced& replaced)
{
    // The asks differ here: the kind from the attributes, the names from an
    // open, what is kept from the attributes again.
    return LookAtReplacedInParts(path, replaced);
}

namespace {

// FILE_ID_INFO and its class, which the headers give only to builds for
// Windows 8 and later; older systems refuse the class, and the 64-bit index
// is taken there.
struct FileIdentity {
    ULONGLONG volumeSerialNumber;
    BYTE fileId[16];
};
constexpr auto FileIdentityClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// The folder's identity: its volume and its file ID, the same whatever path
// reaches it (another letter case, an 8.3 short name, a second drive letter
// or a share of the same folder). The 128-bit ID where the system has it,
// else the 64-bit index.
int FolderIdentity(const std::wstring& folder, wchar_t (&identity)[64])
{
    HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    FileIdentity id;
    BY_HANDLE_FILE_INFORMATION information;
    int code = 0;
    if (GetFileInformationByHandleEx(h, FileIdentityClass, &id, sizeof id)) {
        const auto high = static_cast<unsigned long>(id.volumeSerialNumber >> 32);
        const auto low = static_cast<unsigned long>(id.volumeSerialNumber & 0xFFFFFFFFu);
        wchar_t* out = identity + wsprintfW(identity, L"%08lx%08lx-", high, low);
        for (BYTE byte : id.fileId) out += wsprintfW(out, L"%02x", byte);
    } else if (GetFileInformationByHandle(h, &information)) {
        wsprintfW(identity, L"%08lx-%08lx%08lx", static_cast<unsigned long>(information.dwVolumeSerialNumber),
                  static_cast<unsigned long>(information.nFileIndexHigh),
                  static_cast<unsigned long>(information.nFileIndexLow));
    } else {
        code = LastError();
    }
    CloseHandle(h);
    return code;
}

// Everyone may wait for the mutex and release it, so that another user's run
// opens the same one rather than being refused it.
HANDLE SharedMutex(const wchar_t* name)
{
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    // D: the DACL; A: allow; SYNCHRONIZE | MUTEX_MODIFY_STATE; WD: everyone.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool described = ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;;0x00100001;;;WD)", SDDL_REVISION_1, &descriptor, nullptr);
    attributes.lpSecurityDescriptor = described ? descriptor : nullptr;
    HANDLE mutex = CreateMutexW(described ? &attributes : nullptr, FALSE, name);
    const DWORD error = GetLastError();
    if (described) LocalFree(descriptor);
    SetLastError(error);
    return mutex;
}

// The files of the shared holds, by the mutex of the folder hold they go with.
struct SharedHold {
    HANDLE mutex;
    HANDLE file;
};

std::vector<SharedHold>& SharedHolds()
{
    static std::vector<SharedHold> holds;
    return holds;
}

// The byte at SharedHoldOffset of the shared hold's file, locked within the
// wait. The file is opened for reading only, so that the game can still be
// started (no writer shares its image): under Wine that lock is a POSIX read
// lock, which the Linux build's write lock meets both ways, since both runs
// are the same user's there. INVALID_HANDLE_VALUE in file where the file is
// missing or is no disk file (nothing to hold).
int LockSharedFile(const std::string& path, unsigned waitMilliseconds, HANDLE& file)
{
    file = INVALID_HANDLE_VALUE;
    std::wstring wide;
    if (WidePath(path, wide) != 0) return 0;
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return 0;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(SharedHoldOffset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(SharedHoldOffset >> 32);
    constexpr DWORD step = 10;
    for (DWORD waited = 0;; waited += step) {
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION || waited >= waitMilliseconds) {
            CloseHandle(h);
            // A file system without byte-range locks: the folder's own hold stays.
            return error == ERROR_LOCK_VIOLATION ? ERROR_LOCK_VIOLATION : 0;
        }
        Sleep(step);
    }
    file = h;
    return 0;
}

}  // namespace

int LockFolder(const std::string& folder, unsigned waitMilliseconds, Handle& lock, const std::string& sharedFile)
{
    lock = InvalidHandle;
    // A named mutex named after the folder's identity, so that every path to
    // the folder meets the same one; in the Global namespace, so that runs of
    // other users and sessions meet it too, else in the session's own where
    // a global object may not be made. The system drops it with the last run
    // that has it open.
    std::wstring wide;
    if (int code = WidePath(folder, wide)) return code;
    wchar_t identity[64];
    if (int code = FolderIdentity(wide, identity)) return code;
    wchar_t name[128];
    wsprintfW(name, L"Global\\Quendrix-car-folder-%s", identity);
    HANDLE mutex = SharedMutex(name);
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) {
        wsprintfW(name, L"Local\\Quendrix-car-folder-%s", identity);
        mutex = SharedMutex(name);
    }
    if (!mutex) return LastError();
    DWORD waited = WaitForSingleObject(mutex, waitMilliseconds);
    // An abandoned mutex belonged to a run that died: it is ours now.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? ERROR_LOCK_VIOLATION : LastError();
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!sharedFile.empty()) {
        if (int code = LockSharedFile(sharedFile, waitMilliseconds, file)) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
            return code;
        }
    }
    if (file != INVALID_HANDLE_VALUE) SharedHolds().push_back({mutex, file});
    lock = FromWin(mutex);
    return 0;
}

void UnlockFolder(Handle lock)
{
    if (lock == InvalidHandle) return;
    auto& holds = SharedHolds();
    for (auto it = holds.begin(); it != holds.end(); ++it) {
        if (it->mutex != ToWin(lock)) continue;
        CloseHandle(it->file);
        holds.erase(it);
        break;
    }
    ReleaseMutex(ToWin(lock));
    CloseHandle(ToWin(lock));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool FileExists(const std::string& path)
{
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeniesWriting(const std::string& folder)
{
    // A trial file of a private name, gone with its handle: what the folder's
    // security (and UAC's filtering of an administrator's token) lets this
    // process do, which the attributes alone do not tell.
    std::string trial = folder;
    if (trial.empty() || !IsSeparator(static_cast<wchar_t>(trial.back()))) trial += '\\';
    trial += ".quendrix-write-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    std::wstring wide;
    if (WidePath(trial, wide) != 0) return false;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

namespace {

// A mount point of the host's mount table, as its fields spell it: a space,
// tab, newline or backslash in it is written as \ and three octal digits.
std::string MountField(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool HasOption(const std::string& options, const char* option)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = options.find(',', start);
        if (options.compare(start, end == std::string::npos ? std::string::npos : end - start, option) == 0)
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// A host path as Windows programs reach it, in small letters and with a
// separator at its end, for a comparison of folders; empty when Wine gives none.
std::wstring HostPathAsSeen(const char* unixPath, DosNameOf dosName)
{
    WCHAR* name = dosName(unixPath);
    if (!name) return {};
    std::wstring seen = name;
    HeapFree(GetProcessHeap(), 0, name);
    if (IsLongForm(seen)) seen.erase(0, 4);
    if (seen.empty() || !IsSeparator(seen.back())) seen += L'\\';
    CharLowerBuffW(seen.data(), static_cast<DWORD>(seen.size()));
    return seen;
}

// Wine gives no volume of the host a read-only flag, and a read-only mount
// refuses every change as a denied access: the host's own mount table
// answers, read by its Unix path. Each mount point is turned into the
// path Windows programs see, which is what makes a drive letter that leads
// to the mount meet it, and the deepest mount that holds the folder decides.
bool OnReadOnlyHostMount(const std::wstring& folder)
{
    static const auto unixName = WineCall<UnixNameOf>("wine_get_unix_file_name");
    static const auto dosName = WineCall<DosNameOf>("wine_get_dos_file_name");
    if (!unixName || !dosName) return false;
    char* unixFolder = unixName(folder.c_str());
    if (!unixFolder) return false;
    const std::wstring seen = HostPathAsSeen(unixFolder, dosName);
    HeapFree(GetProcessHeap(), 0, unixFolder);
    if (seen.empty()) return false;

    WCHAR* table = dosName("/proc/self/mountinfo");
    if (!table) return false;
    HANDLE file =
        CreateFileW(table, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HeapFree(GetProcessHeap(), 0, table);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The table's length is not known before it is read.
    std::string text;
    char chunk[16384];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(file);

    std::size_t deepest = 0;
    bool readOnly = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [TAGS...] - TYPE SOURCE SUPER-OPTIONS
        std::vector<std::string> fields;
        std::size_t at = start;
        while (at < end) {
            std::size_t space = text.find(' ', at);
            if (space == std::string::npos || space > end) space = end;
            fields.push_back(text.substr(at, space - at));
            at = space + 1;
        }
        start = end + 1;
        if (fields.size() < 10) continue;
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // Read-only as mounted there, or the whole file system so.
        const bool mountReadOnly =
            HasOption(fields[5], "ro") || (dash + 3 < fields.size() && HasOption(fields[dash + 3], "ro"));
        const std::wstring point = HostPathAsSeen(MountField(fields[4]).c_str(), dosName);
        // A later mount on the same point covers the earlier one.
        if (point.empty() || point.size() < deepest || seen.compare(0, point.size(), point) != 0) continue;
        deepest = point.size();
        readOnly = mountReadOnly;
    }
    return readOnly;
}

}  // namespace

bool OnReadOnlyVolume(const std::string& folder)
{
    std::wstring wide;
    if (WidePath(folder, wide) != 0) return false;
    // The volume asked through a handle to the folder, for its flags alone:
    // its label would take reading the device, which a standard user may not.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD flags = 0;
    const bool known = GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0;
    CloseHandle(handle);
    if (known && (flags & FILE_READ_ONLY_VOLUME) != 0) return true;
    return OnReadOnlyHostMount(wide);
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
    if (!SetFileTime(ToWin(handle), nullptr, nullptr, &written)) return LastError();
    return 0;
}

}  // namespace FileServices
