#include "ElevationSteps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include <vector>

#include "WindowsText.h"

namespace Elevation {

namespace {

// The system's own words for an error code, in UTF-8; empty when it has none.
std::string SystemWords(DWORD code)
{
    LPWSTR text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string words = length > 0 && text ? WindowsText::Utf8(text) : std::string();
    LocalFree(text);
    return words;
}

}  // namespace

bool SystemElevates() { return true; }

std::string Remedy(Bar bar, Reader reader)
{
    if (bar == Bar::ReadOnlyVolume)
        return "it lies on a read-only drive; make the drive writable, or copy the game to a folder this user may "
               "change";
    return std::string(reader == Reader::Window ? "start Quendrix as administrator"
                                                : "run it from a prompt started as administrator") +
           ", or give this user the right to write the folder";
}

bool IsElevated()
{
    // A token that cannot be asked counts as not elevated: the question is
    // then asked, and an administrator can still say No.
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool asked = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    return asked && elevation.TokenIsElevated != 0;
}

Result Elevate(const std::string& program, const std::string& parameters)
{
    std::wstring file;
    std::wstring arguments;
    if (!WindowsText::ToWide(program, file) || !WindowsText::ToWide(parameters, arguments))
        return {Outcome::Failed, FailureText(ERROR_INVALID_PARAMETER, SystemWords(ERROR_INVALID_PARAMETER))};
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Done when the call returns, since this window closes right after it; a
    // failure is said in Quendrix's own box.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    // The consent prompt belongs to the window that asked, as the boxes do.
    info.hwnd = GetActiveWindow();
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return {Outcome::Started, {}};
    const DWORD code = GetLastError();
    if (code == ERROR_CANCELLED) return {Outcome::Cancelled, {}};
    return {Outcome::Failed, FailureText(code, SystemWords(code))};
}

std::string ThisProgram()
{
    // Past MAX_PATH too: the buffer grows until the name fits.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) return WindowsText::Utf8(std::wstring(name.data(), length));
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
}

}  // namespace Elevation
