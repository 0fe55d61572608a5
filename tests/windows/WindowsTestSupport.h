#pragma once
// What the Windows-only tests need beyond the shared test support: handles
// that other programs would hold, attributes, and the outcome of an operation.

#include <windows.h>

#include <string>

#include "IoError.h"
#include "TestSupport.h"

namespace wintest {

using namespace testsupport;

// A handle another program holds on a file for reading and writing, letting
// others share the file as share says (0: nobody).
class HeldOpen {
public:
    HeldOpen(const fs::path& path, DWORD share)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { Release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (IsOpen()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

inline DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

inline bool SetAttributes(const fs::path& path, DWORD attributes)
{
    return SetFileAttributesW(path.c_str(), attributes) != 0;
}

}  // namespace wintest
