#pragma once
// A failure of the car data work: its words together with the code of the
// file step behind it, as a value a batch hands back per car and as the
// exceptions that carry it. Decisions go by the code; the words are shown.

#include <exception>
#include <stdexcept>
#include <string>

#include "IoError.h"

struct CarFailure {
    // The IoCode of the file step that failed; 0 where none did.
    int code = 0;
    // Empty for a car that came through.
    std::string text;
    bool Failed() const noexcept { return !text.empty(); }
};

class CarDataError : public std::runtime_error {
public:
    explicit CarDataError(const std::string& text, int code = 0) : std::runtime_error(text), code_(code) {}
    int Code() const noexcept { return code_; }
    CarFailure Failure() const { return {code_, FailureText(*this)}; }

private:
    int code_;
};

// A checked file step that failed: its code's own words (IoErrorText).
class EInOutError : public CarDataError {
public:
    explicit EInOutError(int code) : CarDataError(IoErrorText(code), code) {}
};

// What an escaped exception tells: a CarDataError's code and words, any
// other's words alone.
CarFailure FailureOf(const std::exception& error);

// A denied access, which an administrator may get past.
bool IsAccessDenied(int code);
// A change that the folder or its drive refused: a denied access, or a
// write-protected (read-only) drive.
bool IsRefusedChange(int code);
