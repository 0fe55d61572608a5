#include "CarCatalogue.h"

#include <new>
#include <utility>
#include <vector>

#include "CarFailure.h"
#include "CarFilePaths.h"
#include "CarFolder.h"
#include "FolderBar.h"
#include "IoError.h"
#include "Windows1252.h"

const std::string& CarFileTable::operator[](int slot) const
{
    // An empty name would go on to name no file, or the car folder itself.
    if (slot < 1 || slot > Slots())
        throw CarDataError("No car file in slot " + std::to_string(slot) + " of the " + std::to_string(Slots()) +
                           " the scan filled");
    return names_[static_cast<std::size_t>(slot - 1)];
}

void CarFileTable::Store(int slot, const std::string& name)
{
    if (slot < 1) return;
    if (slot > Slots()) names_.resize(static_cast<std::size_t>(slot));
    names_[static_cast<std::size_t>(slot - 1)] = name;
}

void ScanCarFiles(const std::string& dialogFileName, CarRows& rows, CarFileTable& carFiles,
                  int& carCount, std::string* failedCarFile, int* notReached)
{
    carCount = 0;
    const CarFolderSession folder(GameFolder(dialogFileName));
    ScanCarFiles(folder, rows, carFiles, carCount, failedCarFile, notReached);
}

namespace {

// One car file open for the scan; closed without a report when an error
// leaves the scan.
struct ScannedCar {
    FileServices::Handle handle = FileServices::InvalidHandle;
    ~ScannedCar()
    {
        if (handle != FileServices::InvalidHandle) FileServices::Close(handle);
    }
};

void Check(int code)
{
    if (code != 0) throw EInOutError(code);
}

// Whether the folders a scan meets bar this user from changing them, each
// looked at once, at its first car that may not be opened for writing.
class FolderBars {
public:
    bool Barred(const CarFolderSession& side)
    {
        for (const auto& [folder, barred] : seen_)
            if (folder == &side) return barred;
        const bool barred = Elevation::BarOfFolder(side.Folder()) != Elevation::Bar::None;
        seen_.emplace_back(&side, barred);
        return barred;
    }

private:
    std::vector<std::pair<const CarFolderSession*, bool>> seen_;
};

// Opened for reading and writing, as the game's tools did. In a folder that
// this user may not change (its rights, a read-only file system) that open
// is refused for every car, though the game reads them all: there the car is
// read through an open for reading alone. A read-only car in a folder this
// user may change stays refused.
int OpenScanned(const CarFolderSession& side, const std::string& carFileName, FileServices::EntryKind known,
                FileServices::Handle& handle, FolderBars& bars)
{
    const std::string path = side.PathOf(carFileName);
    const int code = FileServices::OpenReadWrite(path, handle, known);
    if ((code != IoCode::AccessDenied && code != IoCode::WriteProtect) || !bars.Barred(side)) return code;
    return FileServices::OpenRead(path, handle, known);
}

std::string ReadNameField(const CarFolderSession& folder, const std::string& carFileName,
                          FileServices::EntryKind known, FolderBars& bars)
{
    // The held folder's descriptor reaches it by its name alone; a per-user
    // copy stands in for the real car.
    char nameField[NameFieldLength];
    ScannedCar car;
    Check(OpenScanned(folder.Holding(carFileName), carFileName, known, car.handle, bars));
    std::size_t got = 0;
    Check(FileServices::Read(car.handle, nameField, NameFieldLength, got));
    if (got < NameFieldLength) throw EInOutError(IoCode::ReadBeyondEnd);
    const FileServices::Handle handle = car.handle;
    car.handle = FileServices::InvalidHandle;
    Check(FileServices::Close(handle));
    return std::string(nameField, NameFieldLength);
}

// A row the control cannot take ends the scan, whatever the control's own
// failure, so that the window's list never misses a car silently.
void AppendRow(CarRows& rows, const std::string& displayName)
{
    try {
        std::string name = ShownNameUtf8(displayName);
        if (rows.control) rows.control->AppendRow(name);
        rows.names.push_back(std::move(name));
    } catch (const std::bad_alloc&) {
        throw CarDataError("Unable to insert a line");
    } catch (const CarDataError&) {
        throw CarDataError("Unable to insert a line");
    }
}

}  // namespace

std::string ReadNameField(const CarFolderSession& folder, const std::string& carFileName,
                          FileServices::EntryKind known)
{
    FolderBars bars;
    return ReadNameField(folder, carFileName, known, bars);
}

void ScanCarFiles(const CarFolderSession& folder, CarRows& rows, CarFileTable& carFiles, int& carCount,
                  std::string* failedCarFile, int* notReached)
{
    using Kind = FileServices::EntryKind;
    carCount = 0;
    FolderBars bars;
    // No entry, or no car folder at all, is an empty catalogue and no error.
    const std::vector<FileServices::Entry>& seen = folder.SeenCars();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const FileServices::Entry& entry = seen[i];
        try {
            if (entry.kind == Kind::Folder || entry.kind == Kind::Other) throw EInOutError(IoCode::AccessDenied);
            AppendRow(rows, ReadNameField(folder, entry.name, entry.kind, bars));
        } catch (...) {
            if (failedCarFile) *failedCarFile = entry.name;
            if (notReached) *notReached = static_cast<int>(seen.size() - i - 1);
            throw;
        }
        ++carCount;
        carFiles.Store(carCount, entry.name);
    }
}

std::string ShownName(const std::string& displayName)
{
    return displayName.substr(0, displayName.find('\0'));
}

std::string ShownNameUtf8(const std::string& displayName)
{
    return Windows1252ToUtf8(ShownName(displayName));
}
