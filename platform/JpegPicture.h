#pragma once
// JPEG pictures decoded with libjpeg's decompression interface, the same
// pixels on every system.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Three bytes a pixel, red, green, blue, row after row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    bool IsNull() const noexcept { return width == 0 || height == 0; }
};

// An RGB picture from the bytes of a JPEG file. Throws JpegError with
// libjpeg's own text when the data cannot be decoded; a warning (such as
// data cut short) counts as a failure too, since the picture would be wrong.
Picture DecodeJpeg(const unsigned char* data, std::size_t size);

struct JpegLayout {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    // Sampling factors of each component, horizontal and vertical.
    int sampling[4][2] = {};
};

// What the header says, without decoding the picture.
JpegLayout ReadJpegLayout(const unsigned char* data, std::size_t size);

}  // namespace platform
