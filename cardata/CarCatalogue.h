#pragma once
// The catalogue of opponent cars: one row per car file found in the car
// folder, and the table that turns a row back into its car file name.

#include <string>
#include <vector>

#include "CarRows.h"
#include "FileServices.h"

// Car file names by slot, numbered from 1. The table grows with the scan, so
// every row the list shows has its stored name, however many cars there are.
class CarFileTable {
public:
    // The name in a slot; a slot outside the table fails with a CarDataError.
    const std::string& operator[](int slot) const;
    void Store(int slot, const std::string& name);
    int Slots() const noexcept { return static_cast<int>(names_.size()); }

private:
    std::vector<std::string> names_;
};

// Lists the car files of the game whose executable the dialog named: appends
// each one's row to rows and stores its file name in carFiles, carCount
// counting them. An I/O error ends the scan at the failing car; the
// rows and slots before it stay; failedCarFile, where given, then receives the
// name of the car file it stopped at, and notReached how many car entries the
// folder lists after it.
// The car folder is held for the scan alone.
void ScanCarFiles(const std::string& dialogFileName, CarRows& rows, CarFileTable& carFiles,
                  int& carCount, std::string* failedCarFile = nullptr, int* notReached = nullptr);
// The same in a car folder that the caller holds, its per-user copies
// standing in for the real cars (SeenCars). Anything that is not a
// regular file (a folder, a pipe, a device) ends the scan at once with "File
// access denied", without being opened. Where a folder is one that this user
// may not change, its cars are read as ReadNameField reads them and the scan
// goes on.
class CarFolderSession;
void ScanCarFiles(const CarFolderSession& folder, CarRows& rows, CarFileTable& carFiles, int& carCount,
                  std::string* failedCarFile = nullptr, int* notReached = nullptr);

// The whole name field of a car file of a held car folder, read as the scan
// reads it (opened for reading and writing, as the game's tools did, or for
// reading alone where the folder that holds it is one this user may not
// change); known is the kind the listing gave. Throws EInOutError with
// IoCode::ReadBeyondEnd for a file shorter than the field.
std::string ReadNameField(const CarFolderSession& folder, const std::string& carFileName,
                          FileServices::EntryKind known = FileServices::EntryKind::Unknown);

// The display name up to its first zero byte, in the file's 8-bit text.
std::string ShownName(const std::string& displayName);
// The same in UTF-8, as a list shows it.
std::string ShownNameUtf8(const std::string& displayName);
