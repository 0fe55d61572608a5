#pragma once
// windows.h as the Win32 part of the platform takes it: wide functions, no
// min and max macros.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

#include "Colors.h"

namespace platform {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// A path as the file services take it (UTF-8, turned back into UTF-16 there).
std::string FileSystemText(const std::wstring& wide);
// Text of the file services (UTF-8) for display.
std::wstring WideFileSystemText(const std::string& text);
// Our colour as a COLORREF; system colours from the system's table.
COLORREF ToColorRef(TColor color);

}  // namespace platform
