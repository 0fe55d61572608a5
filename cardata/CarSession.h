#pragma once
// One run's cars, as the window and the command line both see them: the game
// folder, the rows of the car list with the car files they stand for, and the
// update and restore of the car in a row. No toolkit: a window shows the rows
// through a ShownRows of its own, a command line prints them.

#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarPatcher.h"
#include "LetterCase.h"

// What a car list control offers the scan: one more row at the end, its text
// in UTF-8. A control that cannot take the row throws std::bad_alloc or a
// CarDataError; the scan then ends with "Unable to insert a line".
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual void AppendRow(const std::string& utf8Name) = 0;
};

class CarSession {
public:
    // The hint for an action asked for while no row is selected.
    static constexpr const char* NoCarSelected = "Select a car in the list first";

    // Lists the cars of gameFolder (as GameFolder or GameFolderOfPath gives
    // it): each row goes to rows and to shown, where given. An I/O error ends
    // the scan at the failing car and passes on; the rows before it stay, and
    // FailedCarFile names the car it stopped at. A session scans once.
    void Scan(const std::string& gameFolder, ShownRows* shown = nullptr);
    // The same within a run that already holds the car folder.
    void Scan(const CarFolderSession& folder, ShownRows* shown = nullptr);

    const std::string& GameFolder() const noexcept { return gameFolder_; }
    // The shown names in UTF-8; row r (from 0) belongs to slot r + 1 of CarFiles.
    const std::vector<std::string>& Rows() const noexcept { return rows_; }
    // The car file the scan stopped at; empty when it ran to its end.
    const std::string& FailedCarFile() const noexcept { return failedCarFile_; }

    // The car file of a row counted from 0; a row of no car (-1 for none
    // selected) throws CarDataError(NoCarSelected), so nothing is touched.
    const std::string& CarFileOfRow(int row) const;
    // The row (from 0) of a car file name, letter case aside, where exactly
    // one row has it, an exact spelling winning; -1 when none does, -2 when
    // several differ in letter case only.
    int RowOfCarFile(const std::string& carFileName) const;

    void Update(int row, PatchMode mode) const;
    void Restore(int row) const;
    // True when the car of the row was changed since its last restore.
    bool HasBackup(int row) const;
    // The tip of a row: its car file and the car's state in words, worked out
    // now; empty for a row of no car. In the file system's 8-bit text, as
    // the car file names are.
    std::string TipOfRow(int row) const;

    // Filled by the scan; row r is slot r + 1.
    CarFileTable CarFiles;
    int CarCount = 0;

private:
    std::string gameFolder_;
    std::vector<std::string> rows_;
    std::string failedCarFile_;
};

// A display name as a list shows it: up to its first zero byte, in UTF-8.
std::string ShownNameUtf8(const std::string& displayName);

// A text fit for one line of output: its UTF-8 characters as they are, but
// every control character (C0, DEL, C1) and every byte that is no part of a
// UTF-8 character shown as U+FFFD.
std::string PrintableText(const std::string& text);

// The car folder below a game folder, as a user reads it: with this system's
// separators, without leading or trailing ones ("GAMEDATA/Simulation/AICarData").
std::string CarFolderText();
