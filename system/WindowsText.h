#pragma once
// Text at the edge between this program and Windows: inside, paths and names
// are UTF-8 on Windows as they are bytes on POSIX; the system takes and gives
// UTF-16.

#include <string>

namespace WindowsText {

// False when the text is no UTF-8 (wide is then empty).
bool ToWide(const std::string& utf8, std::wstring& wide);
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

}  // namespace WindowsText
