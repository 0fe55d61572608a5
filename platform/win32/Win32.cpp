#include "Win32.h"

namespace platform {

namespace {

std::wstring ToWide(const std::string& text, UINT codePage)
{
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage)
{
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

}  // namespace

std::wstring Wide(const std::string& utf8) { return ToWide(utf8, CP_UTF8); }
std::string Utf8(const std::wstring& wide) { return FromWide(wide, CP_UTF8); }
std::string FileSystemText(const std::wstring& wide) { return FromWide(wide, CP_UTF8); }
std::wstring WideFileSystemText(const std::string& text) { return ToWide(text, CP_UTF8); }

COLORREF ToColorRef(TColor color)
{
    if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
    return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

}  // namespace platform
