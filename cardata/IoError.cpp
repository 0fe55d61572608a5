#include "IoError.h"

std::string IoErrorText(int code)
{
    switch (code) {
    case IoCode::FileNotFound: return "File not found";
    case IoCode::PathNotFound: return "Invalid filename";
    case IoCode::TooManyOpenFiles: return "Too many open files";
    case IoCode::AccessDenied: return "File access denied";
    case IoCode::ReadBeyondEnd: return "Read beyond end of file";
    case IoCode::DiskFull: return "Disk full";
    case IoCode::InvalidNumeric: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : CarDataError(IoErrorText(code)), code_(code) {}

std::string ShownErrorText(const std::string& message)
{
    // Characters compare as unsigned bytes, so an accented last letter counts too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}
