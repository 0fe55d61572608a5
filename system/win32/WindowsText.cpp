/*
 * Converts text between the UTF-8 strings used for paths and the UTF-16 that the Windows calls
 * take. ToWide is strict and reports bytes that are not UTF-8 by returning false. Wide falls back
 * to a lenient pass and so always returns a string. Both Utf8 overloads replace what cannot be
 * converted and return an empty string on failure.
 */
#include "WindowsText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace WindowsText {

bool ToWide(const std::string& utf8, std::wstring& wide)
{
    wide.clear();
    // Empty input counts as success, because MultiByteToWideChar returns 0 for a zero length and
    // that 0 would otherwise read as a failure.
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return true;
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    // The strict pass is tried first, so text that is valid UTF-8 never goes through the replacing
    // conversion below.
    if (ToWide(utf8, wide)) return wide;
    // Bytes that are no UTF-8 become U+FFFD, as the system shows them.
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // A lone surrogate (which NTFS names may hold) becomes U+FFFD.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    // Zero means the conversion failed, and the result is then empty, the same as for empty input.
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string Utf8(const wchar_t* wide) { return Utf8(std::wstring(wide)); }

}  // namespace WindowsText
