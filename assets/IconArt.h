#pragma once
// The program icon's drawing, shared by the generators of its XPM text, its
// PNG files and its Windows .ico, so that every one shows the same picture.

#include <cstdint>
#include <string>
#include <vector>

namespace icon_art {

struct PaletteEntry {
    char key;            // the XPM key
    const char* colour;  // "#RRGGBB", or "None" for transparent
    std::uint32_t argb;
};

// The 16 colours of the classic VGA palette, and transparency first.
const std::vector<PaletteEntry>& Palette();

// The key of the 32 x 32 icon's pixel (x, y): the 16-colour icon itself.
char PixelKey(int x, int y);

// The icon drawn size x size pixels, as 0xAARRGGBB values row by row from the
// top. Size 32 is exactly the 16-colour icon; other sizes sample the same
// shapes 4 x 4 times per pixel, so their edges are smooth.
std::vector<std::uint32_t> Draw(int size);

// The same shapes as an SVG document, for the scalable icon.
std::string Svg();

}  // namespace icon_art
