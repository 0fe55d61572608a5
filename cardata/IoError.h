#pragma once
// Failures of the car data work. Every one carries a text the user can read.

#include <stdexcept>
#include <string>

// A failure of the car data work that is not a single file step.
class CarDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure of one checked file step, with its code.
class EInOutError : public CarDataError {
public:
    explicit EInOutError(int code);
    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

namespace IoCode {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int InvalidNumeric = 106;
}  // namespace IoCode

// "File not found" for 2 and so on; "I/O error N" for a code without a text.
std::string IoErrorText(int code);

// A failure's text where an empty text means none: never empty itself.
std::string FailureText(const std::exception& error);

// A failure's message as the error box shows it: with a full stop added when
// its last character sorts after the full stop.
std::string ShownErrorText(const std::string& message);
