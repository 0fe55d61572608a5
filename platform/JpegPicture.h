#pragma once
// JPEG pictures decoded with libjpeg's decompression interface.

#include <QImage>
#include <cstddef>
#include <stdexcept>

namespace platform {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An RGB picture from the bytes of a JPEG file. Throws JpegError with
// libjpeg's own text when the data cannot be decoded; a warning (such as
// data cut short) counts as a failure too, since the picture would be wrong.
QImage DecodeJpeg(const unsigned char* data, std::size_t size);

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
