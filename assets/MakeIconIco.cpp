// Writes the program icon as a Windows .ico file for the programs' resources:
// 16, 24, 32 and 48 pixels as 32-bit bitmaps with their masks, the form every
// Windows version reads, and 256 pixels PNG-compressed, as Windows Vista and
// later take that size (a bitmap would be 270 KB in every program). Needs the
// C++ standard library and libpng, so a cross build can build and run it on
// the build machine.
//
// usage: make_icon_ico OUTPUT.ico

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "IconArt.h"

namespace {

const int Sizes[] = {16, 24, 32, 48, 256};

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The image as a PNG file in memory: 8-bit RGBA, no time or text chunks, so
// that every build writes the same bytes. Empty when libpng fails.
std::string PngImage(int size)
{
    const std::vector<std::uint32_t> pixels = icon_art::Draw(size);
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (std::uint32_t argb : pixels) {
        rgba.push_back(static_cast<unsigned char>(argb >> 16));
        rgba.push_back(static_cast<unsigned char>(argb >> 8));
        rgba.push_back(static_cast<unsigned char>(argb));
        rgba.push_back(static_cast<unsigned char>(argb >> 24));
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * size * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One image: a bitmap header, the colours bottom row first, then the mask
// (a set bit is transparent), its rows padded to whole 32-bit words.
std::string IconImage(int size)
{
    const std::vector<std::uint32_t> pixels = icon_art::Draw(size);
    const int maskRow = (size + 31) / 32 * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, 2 * size);  // colours and mask
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // no compression
    Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) Put32(out, pixels[static_cast<std::size_t>(y) * size + x]);
    for (int y = size - 1; y >= 0; --y) {
        std::string row(maskRow, '\0');
        for (int x = 0; x < size; ++x)
            if ((pixels[static_cast<std::size_t>(y) * size + x] >> 24) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_icon_ico OUTPUT.ico\n";
        return 2;
    }
    std::vector<std::string> images;
    for (int size : Sizes) {
        images.push_back(size >= 256 ? PngImage(size) : IconImage(size));
        if (images.back().empty()) {
            std::cerr << "make_icon_ico: libpng could not compress the " << size << "-pixel image\n";
            return 1;
        }
    }

    std::string file;
    Put16(file, 0);
    Put16(file, 1);  // an icon, not a cursor
    Put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = Sizes[i];
        file += static_cast<char>(size >= 256 ? 0 : size);  // 0 stands for 256
        file += static_cast<char>(size >= 256 ? 0 : size);
        file += '\0';  // not a palette image
        file += '\0';
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) file += image;

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << file;
    out.close();
    if (!out) {
        std::cerr << "make_icon_ico: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
