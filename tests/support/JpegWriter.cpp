/*
 * Compresses an in-memory picture to JPEG bytes with libjpeg, writing into a memory buffer that
 * the library grows and then copying that buffer into a vector.
 */
#include "support/JpegWriter.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace velmar::testing {

std::vector<uint8_t> EncodeJpeg(const PictureData& picture, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates buffer with malloc and updates size as it writes. Both are final only
    // after jpeg_finish_compress, and the caller must free buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so they are set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            // Each cast keeps only the low byte: for 0x3080C0 the row gets 0x30, 0x80 and 0xC0.
            row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

}  // namespace velmar::testing
