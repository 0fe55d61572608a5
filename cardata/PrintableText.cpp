#include "PrintableText.h"

#include <cstdint>

#include "CarFilePaths.h"
#include "FileServices.h"

namespace {

// The length of the UTF-8 character at text[i], 0 where none starts there;
// overlong forms, surrogates and code points past U+10FFFF are none.
std::size_t Utf8Length(const std::string& text, std::size_t i, std::uint32_t& code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string PrintableText(const std::string& text)
{
    static const char Replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8Length(text, i, code);
        if (length == 0) {
            out += Replacement;
            ++i;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            out += Replacement;
            i += length;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string PrintableLines(const std::string& text)
{
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += PrintableText(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

std::string ShownCarFolder(const std::string& gameFolder)
{
    // The tail begins with its separator, so that a root (C:\ or /) too
    // joins with one; a drive's colon is no closing separator.
    std::string game = gameFolder;
    while (!game.empty() && game.back() != ':' && FileServices::FolderPartLength(game) == game.size()) game.pop_back();
    std::string folder = CarFolder(game);
    folder.pop_back();
    return folder;
}

std::string CarFolderText()
{
    // The car folder of an empty game folder is the tail with a separator at
    // each end.
    const std::string tail = CarFolder("");
    return tail.size() > 2 ? tail.substr(1, tail.size() - 2) : tail;
}
