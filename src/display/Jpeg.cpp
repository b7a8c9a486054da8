#include "display/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace velmar {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
// It jumps back to the setjmp of the step that called the library. Every
// step below holds only plain C data between its setjmp and its library
// calls, so no C++ object is ever skipped by the jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

extern "C" void JpegSilentMessage(j_common_ptr) {}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;
    bool cmyk = false;
};

// The library writes RGB pictures straight into the 0x00RRGGBB words (the
// fourth byte comes out as 0xFF and is cleared row by row), saving a copy.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr J_COLOR_SPACE kWordOrder = JCS_EXT_XRGB;
#else
constexpr J_COLOR_SPACE kWordOrder = JCS_EXT_BGRX;
#endif

// Each step answers false after a library error; the message is in err.
bool StepReadHeader(Decoder& d, const uint8_t* data, size_t size, int denominator) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = d.cmyk ? JCS_CMYK : kWordOrder;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&d.cinfo);
    return true;
}

// With clearUnusedByte the rows are 0x00RRGGBB words whose fourth byte the
// library set: it is cleared row by row while the row is still in the cache.
bool StepReadRows(Decoder& d, uint8_t* buffer, size_t rowBytes, bool clearUnusedByte) {
    if (setjmp(d.err.jump)) return false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = buffer + static_cast<size_t>(d.cinfo.output_scanline) * rowBytes;
        const JDIMENSION rows = jpeg_read_scanlines(&d.cinfo, &row, 1);
        if (clearUnusedByte && rows > 0) {
            uint32_t* words = reinterpret_cast<uint32_t*>(row);
            for (size_t i = 0; i < rowBytes / sizeof(uint32_t); ++i) words[i] &= 0x00FFFFFFu;
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

void Destroy(Decoder& d) {
    if (d.created) jpeg_destroy_decompress(&d.cinfo);
    d.created = false;
}

}  // namespace

PictureData DecodeJpegScaled(const uint8_t* data, size_t size, int denominator) {
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
        throw std::invalid_argument("JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    if (data == nullptr || size == 0) throw std::runtime_error("JPEG error: empty data");
    Decoder d{};
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = JpegErrorExit;
    d.err.pub.output_message = JpegSilentMessage;
    d.err.message[0] = '\0';

    if (!StepReadHeader(d, data, size, denominator)) {
        Destroy(d);
        throw std::runtime_error(std::string("JPEG error: ") + d.err.message);
    }
    const unsigned width = d.cinfo.output_width, height = d.cinfo.output_height;
    const int components = d.cinfo.output_components;
    // A JPEG of a few bytes cannot honestly claim a gigapixel picture.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    const uint64_t limit = static_cast<uint64_t>(size) * 4096 + (1u << 20);
    if (width == 0 || height == 0 || (components != 3 && components != 4) || pixels > limit ||
        pixels > (uint64_t{1} << 28)) {
        Destroy(d);
        throw std::runtime_error("JPEG error: unsupported picture size or format");
    }
    PictureData pic;
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.pixels.resize(static_cast<size_t>(pixels));
    if (!d.cmyk) {
        const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
        if (!StepReadRows(d, reinterpret_cast<uint8_t*>(pic.pixels.data()), rowBytes, true)) {
            Destroy(d);
            throw std::runtime_error(std::string("JPEG error: ") + d.err.message);
        }
        Destroy(d);
        return pic;
    }
    const size_t rowBytes = static_cast<size_t>(width) * components;
    std::vector<uint8_t> buffer(rowBytes * height);
    if (!StepReadRows(d, buffer.data(), rowBytes, false)) {
        Destroy(d);
        throw std::runtime_error(std::string("JPEG error: ") + d.err.message);
    }
    Destroy(d);

    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = buffer.data() + i * components;
        // Adobe writes CMYK inverted: the stored values are 255 - ink.
        const uint32_t k = p[3];
        const uint32_t r = p[0] * k / 255, g = p[1] * k / 255, b = p[2] * k / 255;
        pic.pixels[i] = (r << 16) | (g << 8) | b;
    }
    return pic;
}

PictureData DecodeJpeg(const uint8_t* data, size_t size) { return DecodeJpegScaled(data, size, 1); }

}  // namespace velmar
