/*
 * Turns IoCode numbers and escaped exceptions into the texts the program shows. IoErrorText gives
 * the fixed table's text for a few codes and "I/O error N" for the rest, with added words for the
 * codes this program meets. ShownErrorText closes a message with a full stop, and FailureText and
 * EscapedFailureText never give an empty text.
 */
#include "IoError.h"

#include <new>

std::string IoErrorText(int code)
{
    // Codes of the fixed table get their text alone, without the number in front.
    switch (code) {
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
    switch (code) {
    case IoCode::InvalidHandle: words = "the file was not open"; break;
    case IoCode::NotEnoughMemory: words = "not enough memory"; break;
    case IoCode::NotSameDevice: words = "the file cannot be moved to another drive"; break;
    case IoCode::WriteProtect: words = "the drive is read-only"; break;
    case IoCode::GenFailure: words = "the system could not do it"; break;
    case IoCode::SharingViolation: words = "another program is using the file"; break;
    case IoCode::LockViolation: words = "another program has locked part of the file"; break;
    case IoCode::InvalidParameter: words = "a value the system does not take"; break;
    case IoCode::SystemDiskFull: words = "the disk is full"; break;
    case IoCode::InvalidName: words = "the name is not valid here"; break;
    case IoCode::DirNotEmpty: words = "the folder is not empty"; break;
    case IoCode::AlreadyExists: words = "a file of that name already exists"; break;
    case IoCode::FilenameTooLong: words = "the path is too long for this system"; break;
    case IoCode::FileTooLarge: words = "the file would be larger than this system allows"; break;
    case IoCode::NoUnicodeTranslation:
        words = "the file's name on disk holds bytes that this system cannot spell; rename the file";
        break;
    case IoCode::IoDevice: words = "the device failed to read or write"; break;
    case IoCode::CantResolveFilename: words = "a link leads round in a circle"; break;
    default: break;
    }
    // A code in neither switch, such as 9999, gives just "I/O error 9999"; InvalidHandle gives
    // "I/O error 6: the file was not open".
    return words ? text + ": " + words : text;
}

std::string ShownErrorText(const std::string& message)
{
    // Characters compare as unsigned bytes, so an accented last letter counts too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string FailureText(const std::exception& error)
{
    const std::string text = error.what();
    return text.empty() ? "Failed without saying why" : text;
}

std::string EscapedFailureText(const std::exception_ptr& escaped)
{
    try {
        // A null pointer throws nothing and falls through to the fixed text at the end.
        if (escaped) std::rethrow_exception(escaped);
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, from which bad_alloc derives, so a failed allocation gets
        // the code's words rather than its own what().
        return IoErrorText(IoCode::NotEnoughMemory);
    } catch (const std::exception& error) {
        return FailureText(error);
    } catch (...) {
    }
    // Reached for a null pointer and for a thrown value that is no std::exception.
    return "Failed without saying why";
}
