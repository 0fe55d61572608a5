// Writes the program icon as a Windows .ico file for the programs' resources:
// 16, 24, 32, 48 and 256 pixels, each a 32-bit bitmap with its mask, the form
// every Windows version reads. Needs nothing but the C++ standard library, so
// a cross build can build and run it on the build machine.
//
// usage: make_icon_ico OUTPUT.ico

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
    for (int size : Sizes) images.push_back(IconImage(size));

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
