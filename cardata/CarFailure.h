#pragma once
// A failure carries its code and its words: decisions go by the code; the
// words are only shown.

#include <exception>
#include <stdexcept>
#include <string>

#include "IoError.h"

struct CarFailure {
    // An IoCode; 0 where no file step failed.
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

class EInOutError : public CarDataError {
public:
    explicit EInOutError(int code) : CarDataError(IoErrorText(code), code) {}
};

// Another exception than a CarDataError gives its words alone.
CarFailure FailureOf(const std::exception& error);

// An administrator may get past a denied access.
bool IsAccessDenied(int code);
// A denied access, or a read-only drive.
bool IsRefusedChange(int code);
