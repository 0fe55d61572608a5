#include "CarDataFiles.h"

#include <memory>

namespace fsv = FileServices;

namespace {

std::string Sep() { return std::string(1, fsv::Separator); }

std::string CarFolderTail()
{
    return Sep() + "GAMEDATA" + Sep() + "Simulation" + Sep() + "AICarData" + Sep();
}

void Check(int code)
{
    if (code != 0) throw EInOutError(code);
}

}  // namespace

std::string GameFolder(const std::string& dialogFileName)
{
    return dialogFileName.substr(0, fsv::FolderPartLength(dialogFileName));
}

std::string GameFolderOfPath(const std::string& gameOrExecutable)
{
    if (fsv::FolderExists(gameOrExecutable)) {
        if (fsv::FolderPartLength(gameOrExecutable) == gameOrExecutable.size()) return gameOrExecutable;
        return gameOrExecutable + Sep();
    }
    std::string folder = GameFolder(gameOrExecutable);
    return folder.empty() ? "." + Sep() : folder;
}

std::string CarFolder(const std::string& gameFolder) { return gameFolder + CarFolderTail(); }

std::string SearchMask(const std::string& gameFolder) { return CarFolder(gameFolder) + "*.ais"; }

std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + carFileName;
}

std::string BackupFileName(const std::string& carFileName)
{
    std::size_t keep = carFileName.size() > 3 ? carFileName.size() - 3 : 0;
    return carFileName.substr(0, keep) + "OLD";
}

std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + BackupFileName(carFileName);
}

RecordFile::~RecordFile()
{
    if (IsOpen()) fsv::Close(handle_);
}

void RecordFile::Open(const std::string& path, std::size_t recordSize)
{
    if (IsOpen()) Close();
    recordSize_ = recordSize == 0 ? 1 : recordSize;
    fsv::Handle handle;
    Check(fsv::OpenReadWrite(path, handle));
    handle_ = handle;
}

void RecordFile::Read(void* buffer, std::size_t count)
{
    std::size_t want = count * recordSize_;
    std::size_t got = 0;
    Check(fsv::Read(handle_, buffer, want, got));
    if (got < want) throw EInOutError(IoCode::ReadBeyondEnd);
}

void RecordFile::Write(const void* buffer, std::size_t count)
{
    std::size_t want = count * recordSize_;
    std::size_t written = 0;
    Check(fsv::Write(handle_, buffer, want, written));
    if (written < want) throw EInOutError(IoCode::DiskFull);
}

void RecordFile::Seek(std::uint64_t record)
{
    Check(fsv::Seek(handle_, record * recordSize_));
}

void RecordFile::Close()
{
    fsv::Handle handle = handle_;
    handle_ = fsv::InvalidHandle;
    Check(fsv::Close(handle));
}

void RecordFile::Erase(const std::string& path) { Check(fsv::Erase(path)); }

bool FileExists(const std::string& path) { return fsv::FileExists(path); }

bool CarFolderExists(const std::string& gameFolder) { return fsv::FolderExists(CarFolder(gameFolder)); }

CopyOutcome CopyFileWithDateOutcome(const std::string& source, const std::string& destination)
{
    using Stage = CopyOutcome::Stage;
    CopyOutcome outcome;

    fsv::Handle from;
    if (int code = fsv::OpenRead(source, from)) return {Stage::OpenSource, code};

    // A failed creation shows as the failure of the first write.
    fsv::Handle to = fsv::InvalidHandle;
    const int createCode = fsv::Create(destination, to);

    std::unique_ptr<char[]> buffer;
    try {
        buffer.reset(new char[CopyBlockSize]);
    } catch (...) {
        if (to != fsv::InvalidHandle) fsv::Close(to);
        fsv::Close(from);
        throw;
    }

    if (int code = fsv::Seek(from, 0)) {
        outcome = {Stage::ReadSource, code};
    } else {
        for (;;) {
            std::size_t got = 0;
            if (int code = fsv::Read(from, buffer.get(), CopyBlockSize, got)) {
                // Nothing more is written than the reads gave.
                outcome = {Stage::ReadSource, code};
                break;
            }
            std::size_t written = 0;
            if (to == fsv::InvalidHandle) {
                outcome = {Stage::CreateDestination, createCode};
                break;
            }
            if (int code = fsv::Write(to, buffer.get(), got, written)) {
                outcome = {Stage::WriteDestination, code};
                break;
            }
            if (written != got) {
                outcome = {Stage::WriteDestination, IoCode::DiskFull};
                break;
            }
            if (got == 0) break;
        }
    }
    buffer.reset();

    if (to != fsv::InvalidHandle) {
        std::uint32_t stamp;
        if (fsv::GetDosDateTime(from, stamp) == 0) fsv::SetDosDateTime(to, stamp);
        if (int code = fsv::Close(to); code != 0 && outcome.Succeeded())
            outcome = {Stage::WriteDestination, code};
    }
    fsv::Close(from);
    return outcome;
}

bool CopyFileWithDate(const std::string& source, const std::string& destination)
{
    return CopyFileWithDateOutcome(source, destination).Succeeded();
}

std::string TemporaryCopyPath(const std::string& destination) { return destination + ".tmp"; }

CopyOutcome CopyFileIntoPlace(const std::string& source, const std::string& destination, bool replace)
{
    const std::string temporary = TemporaryCopyPath(destination);
    CopyOutcome outcome = CopyFileWithDateOutcome(source, temporary);
    if (outcome.stage == CopyOutcome::Stage::OpenSource) return outcome;
    if (outcome.Succeeded()) {
        int code = fsv::Rename(temporary, destination, replace);
        if (code == 0) return outcome;
        outcome = {CopyOutcome::Stage::PlaceDestination, code};
    }
    if (fsv::FileExists(temporary)) fsv::Erase(temporary);
    return outcome;
}
