/*
 * Keeps the car list of one scan and turns list rows into car file names. Scan stores the game
 * folder and passes each catalogue row through SessionRows, which converts it to a UTF-8 shown
 * name, hands it to the window's control and stores it. The per-row calls map row r to CarFiles[r
 * + 1] and pass the stored game folder to the patch, restore, backup and tip functions, so they
 * rely on a scan having stored it. PrintableText and CarFolderText shape text for output.
 */
#include "CarSession.h"

#include <cstdint>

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
    // rows is the session's own list, filled through the reference; shown may be null, and then
    // only the list is filled.
    SessionRows(std::vector<std::string>& rows, ShownRows* shown) : rows_(rows), shown_(shown) {}

    void Append(const std::string& displayName) override
    {
        // An allocation failure and a CarDataError from the conversion or the control both become
        // the same "Unable to insert a line" error.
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
    // The folder is stored before the scan runs, so it stays set even when the scan throws part of
    // the way.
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
    // Rows count from 0 because slot 0 of CarFiles is skipped. A row out of range throws
    // NoCarSelected here, whereas TipOfRow returns empty text for one.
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
    // An exact match returns at once; otherwise the answer is the one row that differs only in
    // letter case, -1 where there is none, and -2 where there are several. Asking for "A.ais" with
    // files "a.ais" and "A.AIS" gives -2.
    return matches > 1 ? -2 : found;
}

void CarSession::Update(int row, PatchMode mode) const
{
    const std::string& carFile = CarFileOfRow(row);
    // The overload that takes a folder name is used, which holds the car folder for this one car.
    PatchCarFile(gameFolder_, carFile, mode);
}

void CarSession::Restore(int row) const
{
    const std::string& carFile = CarFileOfRow(row);
    RestoreCarFile(gameFolder_, carFile);
}

bool CarSession::HasBackup(int row) const
{
    // The :: selects the free function rather than this member.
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

namespace {

// The length of the UTF-8 character at text[i], 0 where none starts there;
// overlong forms, surrogates and code points past U+10FFFF are none.
std::size_t Utf8Length(const std::string& text, std::size_t i, std::uint32_t& code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // C0 and C1 never start a character, so two-byte overlong forms are rejected here. Three- and
    // four-byte overlong forms fail the least check below: for example, E0 80 80 decodes to 0,
    // which is below 0x800.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string PrintableText(const std::string& text)
{
    static const char Replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8Length(text, i, code);
        // A bad byte is replaced on its own and the scan moves on by one byte. E2 82 followed by
        // "A" gives two replacements, because 82 cannot start a character, and then "A".
        if (length == 0) {
            out += Replacement;
            ++i;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            out += Replacement;
            i += length;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string CarFolderText()
{
    // The car folder of an empty game folder is the tail with a separator at
    // each end.
    const std::string tail = CarFolder("");
    // A tail of two characters or fewer is returned unchanged.
    return tail.size() > 2 ? tail.substr(1, tail.size() - 2) : tail;
}

