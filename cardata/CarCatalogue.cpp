#include "CarCatalogue.h"

#include "CarDataFiles.h"

const std::string& CarFileTable::operator[](int slot) const
{
    static const std::string empty;
    if (slot < 1 || slot > Slots()) return empty;
    return names_[static_cast<std::size_t>(slot - 1)];
}

void CarFileTable::Store(int slot, const std::string& name)
{
    if (slot < 1) return;
    if (slot > Slots()) names_.resize(static_cast<std::size_t>(slot));
    names_[static_cast<std::size_t>(slot - 1)] = name;
}

void ScanCarFiles(const std::string& dialogFileName, CarList& list, CarFileTable& carFiles,
                  int& carCount, std::string* failedCarFile)
{
    carCount = 0;
    const std::string gameFolder = GameFolder(dialogFileName);
    std::vector<std::string> entries;
    // No entry, or no car folder at all, is an empty catalogue and no error.
    if (FileServices::FindEntries(SearchMask(gameFolder), entries) != 0) return;

    for (const std::string& entry : entries) {
        try {
            char nameField[NameFieldLength];
            RecordFile file;
            file.Open(CarFilePath(gameFolder, entry), NameFieldLength);
            file.Read(nameField, 1);
            file.Close();
            list.Append(std::string(nameField, NameFieldLength));
        } catch (...) {
            if (failedCarFile) *failedCarFile = entry;
            throw;
        }
        ++carCount;
        carFiles.Store(carCount, entry);
    }
}

std::string ShownName(const std::string& displayName)
{
    return displayName.substr(0, displayName.find('\0'));
}
