/*
 * Converts Windows-1252 text to UTF-8 byte by byte, looking up only 0x80 to 0x9F in a table and
 * taking every other byte as the same code point.
 */
#include "Windows1252.h"

#include <cstdint>

namespace {

// 0x80 to 0x9F, where the code page differs from Latin-1.
constexpr std::uint16_t HighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Three bytes are enough, as every code point it gets is below 0x10000. Example: 0xE9 gives 0xC3
// 0xA9.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string Windows1252ToUtf8(const std::string& text)
{
    std::string out;
    // Each input byte gives at least one output byte.
    out.reserve(text.size());
    for (unsigned char byte : text) {
        std::uint32_t c = byte;
        if (byte >= 0x80 && byte <= 0x9F) c = HighControls[byte - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}
