#include "JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg's own handler would end the process; ours jumps back to the call,
// which turns the failure into an exception once libjpeg's frames are gone.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->escape, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning: keep the first one's text; trace messages are dropped.
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0) {
        if (info->err->num_warnings == 0) (*info->err->format_message)(info, manager->message);
        ++info->err->num_warnings;
    }
}

// Everything touched after setjmp lives in this plain struct, outside the
// function that jumps, so no object with a destructor is skipped.
struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager error;
};

void Prepare(Decoding& decoding)
{
    decoding.info.err = jpeg_std_error(&decoding.error.base);
    decoding.error.base.error_exit = ErrorExit;
    decoding.error.base.emit_message = EmitMessage;
    decoding.error.message[0] = '\0';
}

// Even the creation and the source can fail (no memory, no data), so they
// come after setjmp; destroying a decompressor never created does nothing.
void Open(Decoding& decoding, const unsigned char* data, std::size_t size)
{
    jpeg_create_decompress(&decoding.info);
    jpeg_mem_src(&decoding.info, data, static_cast<unsigned long>(size));
}

// Returns false with the message in decoding.error when libjpeg failed.
bool DecodeInto(Decoding& decoding, const unsigned char* data, std::size_t size, Picture& picture)
{
    if (setjmp(decoding.error.escape)) return false;
    Open(decoding, data, size);
    jpeg_read_header(&decoding.info, TRUE);
    decoding.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoding.info);
    if (decoding.info.output_components != 3) {
        std::snprintf(decoding.error.message, sizeof decoding.error.message,
                      "The picture has %d colour components, 3 expected", decoding.info.output_components);
        return false;
    }
    picture.width = static_cast<int>(decoding.info.output_width);
    picture.height = static_cast<int>(decoding.info.output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    try {
        picture.rgb.resize(rowBytes * static_cast<std::size_t>(picture.height));
    } catch (const std::bad_alloc&) {
        std::snprintf(decoding.error.message, sizeof decoding.error.message, "Not enough memory for the picture");
        return false;
    }
    while (decoding.info.output_scanline < decoding.info.output_height) {
        JSAMPROW row = picture.rgb.data() + rowBytes * decoding.info.output_scanline;
        jpeg_read_scanlines(&decoding.info, &row, 1);
    }
    jpeg_finish_decompress(&decoding.info);
    return decoding.error.base.num_warnings == 0;
}

bool ReadHeaderInto(Decoding& decoding, const unsigned char* data, std::size_t size, JpegLayout& layout)
{
    if (setjmp(decoding.error.escape)) return false;
    Open(decoding, data, size);
    jpeg_read_header(&decoding.info, TRUE);
    layout.width = static_cast<int>(decoding.info.image_width);
    layout.height = static_cast<int>(decoding.info.image_height);
    layout.components = decoding.info.num_components;
    layout.progressive = decoding.info.progressive_mode != 0;
    for (int c = 0; c < decoding.info.num_components && c < 4; ++c) {
        layout.sampling[c][0] = decoding.info.comp_info[c].h_samp_factor;
        layout.sampling[c][1] = decoding.info.comp_info[c].v_samp_factor;
    }
    return true;
}

}  // namespace

Picture DecodeJpeg(const unsigned char* data, std::size_t size)
{
    Decoding decoding{};
    Prepare(decoding);
    Picture picture;
    const bool decoded = DecodeInto(decoding, data, size, picture);
    jpeg_destroy_decompress(&decoding.info);
    if (!decoded) throw JpegError(std::string("The picture could not be decoded: ") + decoding.error.message);
    return picture;
}

JpegLayout ReadJpegLayout(const unsigned char* data, std::size_t size)
{
    Decoding decoding{};
    Prepare(decoding);
    JpegLayout layout;
    const bool read = ReadHeaderInto(decoding, data, size, layout);
    jpeg_destroy_decompress(&decoding.info);
    if (!read) throw JpegError(std::string("The picture could not be read: ") + decoding.error.message);
    return layout;
}

}  // namespace platform
