// The game's Windows-1252 texts on the screen: any car name field becomes
// UTF-8 of one character a byte (Latin-1 where the code page is, characters
// of their own for 0x80 to 0x9F but the five it leaves undefined), the shown
// name stops at its first zero byte, and the printable form of any text is
// UTF-8 without a control character that a second pass leaves as it is.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FuzzedGame.h"
#include "GameCars.h"
#include "PrintableText.h"
#include "Windows1252.h"

namespace {

using namespace fuzzing;

// The code points of a UTF-8 text; false where it is no such text.
bool Decode(const std::string& text, std::vector<std::uint32_t>& points)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        points.push_back(point);
        i += length;
    }
    return true;
}

bool IsControl(std::uint32_t point) { return point < 0x20 || (point >= 0x7F && point < 0xA0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint32_t> points;
    if (!Decode(Windows1252ToUtf8(text), points) || points.size() != text.size())
        Broken("a Windows-1252 text becomes UTF-8 of one character a byte", text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        const bool high = byte >= 0x80 && byte < 0xA0;
        if (!high && points[i] != byte) Broken("Windows-1252 is Latin-1 outside 0x80 to 0x9F", text);
        if (undefined != (points[i] == 0xFFFD)) Broken("only the five undefined bytes become U+FFFD", text);
        if (high && !undefined && points[i] < 0x100) Broken("0x80 to 0x9F are no control characters", text);
    }
    // Distinct bytes of the code page stay distinct characters.
    std::map<std::uint32_t, unsigned char> byteOf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (points[i] == 0xFFFD) continue;
        if (byteOf.count(points[i]) && byteOf[points[i]] != byte) Broken("two bytes give one character", text);
        byteOf[points[i]] = byte;
    }

    const std::string shown = ShownNameUtf8(text);
    if (shown != Windows1252ToUtf8(text.substr(0, text.find('\0'))))
        Broken("a shown name stops at its first zero byte", text);

    for (const std::string& any : {text, shown}) {
        const std::string printable = PrintableText(any);
        std::vector<std::uint32_t> shownPoints;
        if (!Decode(printable, shownPoints)) Broken("printable text is UTF-8", any);
        for (std::uint32_t point : shownPoints)
            if (IsControl(point)) Broken("printable text holds no control character", any);
        if (PrintableText(printable) != printable) Broken("printable text is left as it is", any);
    }
    // Valid UTF-8 without control characters passes through unchanged.
    bool plain = true;
    for (std::uint32_t point : points) plain = plain && !IsControl(point);
    if (plain && PrintableText(Windows1252ToUtf8(text)) != Windows1252ToUtf8(text))
        Broken("printable text keeps every printable character", text);
    return 0;
}
