/*
 * Turns the numeric I/O codes into texts a user can read, and builds the failure that carries one.
 * Codes with a table entry get that text alone; all others read "I/O error N", followed by a
 * meaning for the listed codes. ShownErrorText and FailureText then shape any failure's text for
 * display.
 */
#include "IoError.h"

std::string IoErrorText(int code)
{
    switch (code) {
    // These codes get their text with no number, e.g. 5 gives "File access denied".
    case IoCode::FileNotFound: return "File not found";
    case IoCode::PathNotFound: return "Invalid filename";
    case IoCode::TooManyOpenFiles: return "Too many open files";
    case IoCode::AccessDenied: return "File access denied";
    case IoCode::ReadBeyondEnd: return "Read beyond end of file";
    case IoCode::DiskFull: return "Disk full";
    case IoCode::InvalidNumeric: return "Invalid numeric input";
    default: break;
    }
    // The code first, as the table has it for every other code, then what it
    // means for the codes this program meets.
    const std::string text = "I/O error " + std::to_string(code);
    const char* words = nullptr;
    // E.g. 32 gives "I/O error 32: another program is using the file"; a code in neither switch,
    // such as 999, gives just "I/O error 999".
    switch (code) {
    case 6: words = "the file was not open"; break;
    case 8: words = "not enough memory"; break;
    case 17: words = "the file cannot be moved to another drive"; break;
    case 19: words = "the drive is read-only"; break;
    case 31: words = "the system could not do it"; break;
    case 32: words = "another program is using the file"; break;
    case 33: words = "another program has locked part of the file"; break;
    case 87: words = "a value the system does not take"; break;
    case 112: words = "the disk is full"; break;
    case 123: words = "the name is not valid here"; break;
    case 145: words = "the folder is not empty"; break;
    case 183: words = "a file of that name already exists"; break;
    case 206: words = "the path is too long for this system"; break;
    case 223: words = "the file would be larger than this system allows"; break;
    case 1117: words = "the device failed to read or write"; break;
    case 1921: words = "a link leads round in a circle"; break;
    default: break;
    }
    return words ? text + ": " + words : text;
}

// The message is fixed from the code here, so what() and ErrorCode() always agree.
EInOutError::EInOutError(int code) : CarDataError(IoErrorText(code)), code_(code) {}

std::string ShownErrorText(const std::string& message)
{
    // Characters compare as unsigned bytes, so an accented last letter counts too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string FailureText(const std::exception& error)
{
    const std::string text = error.what();
    // Keeps an error box from showing nothing when what() is empty.
    return text.empty() ? "Failed without saying why" : text;
}
