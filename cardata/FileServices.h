#pragma once
// The one place where the car data code meets the operating system. Each call
// answers 0 on success or an error code in the Windows numbering that the I/O
// error texts are keyed on: 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 112 disk full, and so on. One implementation per
// platform is compiled in: FileServicesPosix.cpp or FileServicesWin32.cpp.

#include <cstddef>
#include <cstdint>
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

// An existing file for reading and writing, others may read and write it too.
// Never creates a file; a read-only file or a folder is refused with 5.
int OpenReadWrite(const std::string& path, Handle& handle);
// An existing file for reading only, others may read and write it too.
int OpenRead(const std::string& path, Handle& handle);
// A new empty file for reading and writing with normal attributes, shared with
// nobody; an old file of that name is replaced unless it is read-only.
int Create(const std::string& path, Handle& handle);

// Up to count bytes; got tells how many came (0 at the end of the file).
int Read(Handle handle, void* buffer, std::size_t count, std::size_t& got);
// Up to count bytes; written tells how many went out.
int Write(Handle handle, const void* buffer, std::size_t count, std::size_t& written);
// Byte position from the start; a position past the end is allowed.
int Seek(Handle handle, std::uint64_t position);
int Close(Handle handle);

// Deletes a file by name; a read-only file or a folder is refused with 5.
int Erase(const std::string& path);
// Moves a file to a new name in the same folder. Without replace, an existing
// entry of the new name makes it fail; with replace, a read-only one does.
int Rename(const std::string& from, const std::string& to, bool replace);

// True when the path names an existing file; a folder does not count.
bool FileExists(const std::string& path);
// True when the path names an existing folder.
bool FolderExists(const std::string& path);

// The names, without folder, of every entry of any kind that the wildcard
// mask ("folder/*.ais", "folder\*.ais") matches, in the order a user sees
// them listed.
// A folder that does not exist gives a code and no names.
int FindEntries(const std::string& mask, std::vector<std::string>& names);

// The last-write time in the MS-DOS date (high word) and time (low word)
// format, in local time. Fails when the time cannot be packed (before 1980 or
// after 2107).
int GetDosDateTime(Handle handle, std::uint32_t& dosDateTime);
// Sets the last-write time from the MS-DOS format; other times stay.
int SetDosDateTime(Handle handle, std::uint32_t dosDateTime);

}  // namespace FileServices
