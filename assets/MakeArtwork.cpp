// Draws Quendrix's artwork and writes it as C++ sources the program embeds:
//   background.jpg          the window's background, a baseline JPEG of 502 x 307
//                           pixels, three components, 4:2:0 sampling
//   BackgroundPicture.cpp   the same bytes as an array
//   QuendrixIcon.cpp        the 32 x 32 program icon in 16 colours, as XPM text
// Everything is computed, with a fixed seed, so every build makes the same files.
//
// usage: make_artwork OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "IconArt.h"

namespace {

constexpr int Width = 502;
constexpr int Height = 307;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, double f)
{
    return {a.r * f, a.g * f, a.b * f};
}

// Smooth value noise in [0, 1] from a hashed lattice.
double Lattice(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Lattice(x0, y0, seed) + (Lattice(x0 + 1, y0, seed) - Lattice(x0, y0, seed)) * sx;
    const double bottom =
        Lattice(x0, y0 + 1, seed) + (Lattice(x0 + 1, y0 + 1, seed) - Lattice(x0, y0 + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// The mottled grey-green surface, about RGB(150, 157, 133).
Rgb Surface(int x, int y)
{
    const double coarse = Noise(x / 23.0, y / 19.0, 11);
    const double medium = Noise(x / 7.0, y / 6.0, 23);
    const double fine = Noise(x / 2.2, y / 2.2, 37);
    const double light = (coarse - 0.5) * 26 + (medium - 0.5) * 14 + (fine - 0.5) * 8;
    const double tint = (Noise(x / 41.0, y / 37.0, 53) - 0.5) * 10;
    return {150 + light - tint * 0.5, 157 + light + tint * 0.3, 133 + light - tint * 0.2};
}

struct Box {
    int left, top, right, bottom;  // inclusive
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool OnEdge(int x, int y) const
    {
        return Holds(x, y) && (x == left || x == right || y == top || y == bottom);
    }
};

const Box Panel{21, 51, 214, 256};
const Box Bars[] = {{287, 154, 480, 183}, {287, 190, 480, 219}, {287, 226, 480, 255}};

Rgb BackgroundPixel(int x, int y)
{
    // The grey bars at the top and the bottom, shading to black.
    if (y <= 24) {
        const double v = 120 * (1 - y / 24.0);
        return {v, v, v};
    }
    if (y >= 283) {
        const double v = 118 * (1 - (y - 283) / 23.0);
        return {v, v, v};
    }

    Rgb pixel = Surface(x, y);
    // An engraved rule under the top bar and over the bottom one.
    if (y == 26 || y == 281) pixel = Scale(pixel, 0.82);
    if (y == 27 || y == 280) pixel = Scale(pixel, 1.10);

    // A soft shadow to the lower right of the panel and the bars.
    auto shadow = [&](const Box& box) {
        const int dx = x - box.right, dy = y - box.bottom;
        if ((dx >= 1 && dx <= 3 && y > box.top + 2 && y <= box.bottom + 3) ||
            (dy >= 1 && dy <= 3 && x > box.left + 2 && x <= box.right + 3))
            pixel = Scale(pixel, 0.80);
    };
    shadow(Panel);
    for (const Box& bar : Bars) shadow(bar);

    // A faint chequered band, a nod to the finish line, under the buttons.
    if (y >= 263 && y <= 274 && x >= 287 && x <= 480) {
        const bool dark = (((x - 287) / 6) + ((y - 263) / 6)) % 2 == 0;
        pixel = Scale(pixel, dark ? 0.90 : 1.06);
    }

    // The yellow-orange panel behind the list, with a lighter bevel along its
    // inner right and bottom edges.
    if (Panel.Holds(x, y)) {
        if (Panel.OnEdge(x, y)) return {52, 36, 4};
        const Rgb face{255, 180, 8};
        const Rgb bevel{255, 222, 120};
        if (x >= Panel.right - 2 || y >= Panel.bottom - 2) return bevel;
        if (x == Panel.left + 1 || y == Panel.top + 1) return {214, 146, 0};
        const double grain = (Noise(x / 3.0, y / 3.0, 71) - 0.5) * 6;
        return {face.r, face.g + grain, face.b};
    }

    // The red bars behind the buttons, light red at the top to dark red at the
    // bottom, with a dark outline and a little gloss in the upper half.
    for (const Box& bar : Bars) {
        if (!bar.Holds(x, y)) continue;
        if (bar.OnEdge(x, y)) return {38, 4, 6};
        const double t = static_cast<double>(y - bar.top - 1) / (bar.bottom - bar.top - 2);
        Rgb shade = Mix({210, 100, 105}, {100, 10, 13}, t);
        if (y == bar.top + 1) shade = Mix(shade, {255, 190, 190}, 0.45);
        if (x == bar.left + 1) shade = Mix(shade, {255, 170, 170}, 0.20);
        if (x == bar.right - 1 || y == bar.bottom - 1) shade = Scale(shade, 0.75);
        return shade;
    }
    return pixel;
}

std::uint8_t Clamp(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

bool WriteJpeg(std::vector<unsigned char>& out)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(Width) * Height * 3);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Rgb p = BackgroundPixel(x, y);
            unsigned char* at = &rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
            at[0] = Clamp(p.r);
            at[1] = Clamp(p.g);
            at[2] = Clamp(p.b);
        }

    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);  // a build tool may stop on a libjpeg error
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // baseline, YCbCr, luma sampled 2 x 2: 4:2:0
    jpeg_set_quality(&info, 92, TRUE);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    info.comp_info[1].h_samp_factor = info.comp_info[1].v_samp_factor = 1;
    info.comp_info[2].h_samp_factor = info.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[static_cast<std::size_t>(info.next_scanline) * Width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return !out.empty();
}

std::string IconSource()
{
    std::string text = "// Made by make_artwork; do not edit.\n#include \"QuendrixIcon.h\"\n\n"
                       "const char* const QuendrixIconXpm[] = {\n";
    const auto& palette = icon_art::Palette();
    text += "    \"32 32 " + std::to_string(palette.size()) + " 1\",\n";
    for (const icon_art::PaletteEntry& entry : palette)
        text += std::string("    \"") + entry.key + " c " + entry.colour + "\",\n";
    for (int y = 0; y < 32; ++y) {
        text += "    \"";
        for (int x = 0; x < 32; ++x) text += icon_art::PixelKey(x, y);
        text += y == 31 ? "\"\n" : "\",\n";
    }
    text += "};\n";
    return text;
}

std::string PictureSource(const std::vector<unsigned char>& jpeg)
{
    std::string text = "// Made by make_artwork; do not edit.\n#include \"BackgroundPicture.h\"\n\n"
                       "const unsigned char BackgroundJpeg[] = {";
    char hex[8];
    for (std::size_t i = 0; i < jpeg.size(); ++i) {
        if (i % 16 == 0) text += "\n   ";
        std::snprintf(hex, sizeof hex, " 0x%02X,", jpeg[i]);
        text += hex;
    }
    text += "\n};\nconst std::size_t BackgroundJpegSize = sizeof BackgroundJpeg;\n";
    return text;
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_artwork OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::vector<unsigned char> jpeg;
    if (!WriteJpeg(jpeg)) {
        std::cerr << "make_artwork: the picture could not be compressed\n";
        return 1;
    }
    const bool ok = WriteText(folder + "background.jpg", std::string(jpeg.begin(), jpeg.end())) &&
                    WriteText(folder + "BackgroundPicture.cpp", PictureSource(jpeg)) &&
                    WriteText(folder + "QuendrixIcon.cpp", IconSource());
    if (!ok) {
        std::cerr << "make_artwork: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
