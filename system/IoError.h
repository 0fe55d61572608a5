#pragma once
// The words of failures: the codes the file services answer with and their
// texts, and how a failure's text is shown.

#include <exception>
#include <string>

// Every code the program produces or compares. The system's reports use the
// Windows numbering on every system (the POSIX file services translate errno
// into it); 100, 101 and 106 are the run-time's own.
namespace IoCode {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int NotEnoughMemory = 8;
constexpr int NotSameDevice = 17;
constexpr int WriteProtect = 19;
constexpr int GenFailure = 31;
constexpr int SharingViolation = 32;
constexpr int LockViolation = 33;
constexpr int InvalidParameter = 87;
// The system's "no space left"; DiskFull below is the run-time's own, for a
// write that stopped short without the system saying why.
constexpr int SystemDiskFull = 112;
constexpr int InvalidName = 123;
constexpr int DirNotEmpty = 145;
constexpr int AlreadyExists = 183;
constexpr int FilenameTooLong = 206;
constexpr int FileTooLarge = 223;
constexpr int NoUnicodeTranslation = 1113;
constexpr int IoDevice = 1117;
constexpr int CantResolveFilename = 1921;

constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
// In the fixed text table, though no step of this program reads a number.
constexpr int InvalidNumeric = 106;
}  // namespace IoCode

// "File not found" for IoCode::FileNotFound and so on; "I/O error N" for a code without a text.
std::string IoErrorText(int code);
// A failure's text where an empty text means none: never empty itself.
std::string FailureText(const std::exception& error);

// The words for whatever escaped a program's work: a failure's own text, and
// the code and words of a lack of memory for a failed allocation, whose own
// text names only the exception.
std::string EscapedFailureText(const std::exception_ptr& escaped);

// A failure's message as the error box shows it: with a full stop added when
// its last character sorts after the full stop.
std::string ShownErrorText(const std::string& message);
