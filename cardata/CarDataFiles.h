#pragma once
// Where the game's opponent car files lie, how their paths and backups are
// named, and the file steps the car data work is made of.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileServices.h"
#include "IoError.h"

// Length of a car file's name field, from which its display name is made.
constexpr std::size_t NameFieldLength = 30;

// Path texts; pure concatenation, nothing is normalised.
std::string GameFolder(const std::string& dialogFileName);
// The game folder a typed path means: the folder itself where the path names
// one (with a separator added where it ends without), otherwise the folder of
// the executable it names, as GameFolder cuts it. A bare file name means the
// current folder, never the root that an empty game folder would lead to.
std::string GameFolderOfPath(const std::string& gameOrExecutable);
std::string CarFolder(const std::string& gameFolder);
std::string SearchMask(const std::string& gameFolder);
std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName);
std::string BackupFileName(const std::string& carFileName);
std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName);

// An existing file opened for reading and writing together with a record
// size. Every step is checked at once and throws EInOutError when it fails.
// A file still open when the object goes away is closed without a report, so
// an error leaving an operation never leaves the file open behind it.
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    void Open(const std::string& path, std::size_t recordSize);
    // Exactly count records from the current position (100 when fewer are there).
    void Read(void* buffer, std::size_t count);
    // Exactly count records at the current position (101 when fewer went out).
    void Write(const void* buffer, std::size_t count);
    void Seek(std::uint64_t record);
    void Close();
    bool IsOpen() const noexcept { return handle_ != FileServices::InvalidHandle; }

    // Deletes a file that is not open.
    static void Erase(const std::string& path);

private:
    FileServices::Handle handle_ = FileServices::InvalidHandle;
    std::size_t recordSize_ = 1;
};

bool FileExists(const std::string& path);
// True when the game folder holds its car folder.
bool CarFolderExists(const std::string& gameFolder);

// Size of the one block buffer a copy takes.
constexpr std::size_t CopyBlockSize = 16384;

// How a copy ended: which step stopped it, with the system's code.
struct CopyOutcome {
    enum class Stage { Done, OpenSource, CreateDestination, ReadSource, WriteDestination, PlaceDestination };
    Stage stage = Stage::Done;
    int code = 0;
    bool Succeeded() const noexcept { return stage == Stage::Done; }
};

// Copies source to destination block by block and gives the copy the
// source's last-write time (even seconds). Raises no I/O error; only an
// out-of-memory failure for the buffer passes on.
CopyOutcome CopyFileWithDateOutcome(const std::string& source, const std::string& destination);
// The same, with success alone as the result.
bool CopyFileWithDate(const std::string& source, const std::string& destination);

// A copy that is complete or absent: written under a temporary name beside
// destination, which it takes only once it is whole. Without replace an
// existing destination makes it fail; a failed copy leaves no temporary file.
CopyOutcome CopyFileIntoPlace(const std::string& source, const std::string& destination, bool replace);

// The temporary name a copy into place is written under; the car search mask
// never matches it.
std::string TemporaryCopyPath(const std::string& destination);
