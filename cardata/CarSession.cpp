#include "CarSession.h"

#include <new>

#include "CarDataFiles.h"
#include "CarRestore.h"
#include "CarState.h"
#include "IoError.h"
#include "Windows1252.h"

namespace {

// Hands each row of the catalogue scan on, as shown names, to the session and
// to the window's control.
class SessionRows : public CarList {
public:
    SessionRows(std::vector<std::string>& rows, ShownRows* shown) : rows_(rows), shown_(shown) {}

    void Append(const std::string& displayName) override
    {
        try {
            std::string name = ShownNameUtf8(displayName);
            if (shown_) shown_->AppendRow(name);
            rows_.push_back(std::move(name));
        } catch (const std::bad_alloc&) {
            throw CarDataError("Unable to insert a line");
        } catch (const CarDataError&) {
            throw CarDataError("Unable to insert a line");
        }
    }

private:
    std::vector<std::string>& rows_;
    ShownRows* shown_;
};

}  // namespace

void CarSession::Scan(const std::string& gameFolder, ShownRows* shown)
{
    gameFolder_ = gameFolder;
    SessionRows rows(rows_, shown);
    ScanCarFiles(gameFolder, rows, CarFiles, CarCount, &failedCarFile_);
}

void CarSession::Scan(const CarFolderSession& folder, ShownRows* shown)
{
    gameFolder_ = folder.GameFolder();
    SessionRows rows(rows_, shown);
    ScanCarFiles(folder, rows, CarFiles, CarCount, &failedCarFile_);
}

const std::string& CarSession::CarFileOfRow(int row) const
{
    if (row < 0 || row >= CarCount) throw CarDataError(NoCarSelected);
    return CarFiles[row + 1];
}

int CarSession::RowOfCarFile(const std::string& carFileName) const
{
    int found = -1;
    int matches = 0;
    for (int row = 0; row < CarCount; ++row) {
        const std::string& file = CarFiles[row + 1];
        if (file == carFileName) return row;
        if (SameIgnoringCase(file, carFileName)) {
            found = row;
            ++matches;
        }
    }
    return matches > 1 ? -2 : found;
}

void CarSession::Update(int row, PatchMode mode) const
{
    const std::string& carFile = CarFileOfRow(row);
    PatchCarFile(gameFolder_, carFile, mode);
}

void CarSession::Restore(int row) const
{
    const std::string& carFile = CarFileOfRow(row);
    RestoreCarFile(gameFolder_, carFile);
}

bool CarSession::HasBackup(int row) const
{
    return ::HasBackup(gameFolder_, CarFileOfRow(row));
}

std::string CarSession::TipOfRow(int row) const
{
    if (row < 0 || row >= CarCount) return {};
    return CarTipText(gameFolder_, CarFiles[row + 1]);
}

std::string ShownNameUtf8(const std::string& displayName)
{
    return Windows1252ToUtf8(ShownName(displayName));
}

std::string CarFolderText()
{
    // The car folder of an empty game folder is the tail with a separator at
    // each end.
    const std::string tail = CarFolder("");
    return tail.size() > 2 ? tail.substr(1, tail.size() - 2) : tail;
}

