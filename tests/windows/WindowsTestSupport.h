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

// A file made through the ANSI code page, as an older tool of the player's
// would name it.
inline bool WriteBytesAnsi(const std::string& path, const Bytes& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    return CloseHandle(file) && ok;
}

inline DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

inline bool SetAttributes(const fs::path& path, DWORD attributes)
{
    return SetFileAttributesW(path.c_str(), attributes) != 0;
}

}  // namespace wintest
