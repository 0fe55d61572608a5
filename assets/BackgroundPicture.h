#pragma once
// The window's background picture, a JPEG file embedded in the program
// (made by make_artwork at build time).

#include <cstddef>

extern const unsigned char BackgroundJpeg[];
extern const std::size_t BackgroundJpegSize;
