#include "Win32.h"

#include "WindowsText.h"

namespace platform {

// The one conversion between the program's UTF-8 and the system's UTF-16.
std::wstring Wide(const std::string& utf8) { return WindowsText::Wide(utf8); }
std::string Utf8(const std::wstring& wide) { return WindowsText::Utf8(wide); }
std::string FileSystemText(const std::wstring& wide) { return WindowsText::Utf8(wide); }
std::wstring WideFileSystemText(const std::string& text) { return WindowsText::Wide(text); }

COLORREF ToColorRef(TColor color)
{
    if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
    return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

}  // namespace platform
