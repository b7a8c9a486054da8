/*
 * Builds JPEG files for tests with libjpeg. EncodeJpeg compresses a picture one scanline at a time
 * into a memory buffer that libjpeg allocates. WithExifOrientation builds a minimal TIFF block by
 * hand: a header and one directory with a single Orientation entry. It wraps that block in an APP1
 * segment and splices the segment in after the start-of-image marker.
 */
#include "support/JpegWriter.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace velmar::testing {

std::vector<uint8_t> EncodeJpeg(const PictureData& picture, int quality, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself; the bytes are copied out before it is released
    // with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Defaults are set after the colour space because jpeg_set_defaults reads in_color_space.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            // The shifts split 0x00RRGGBB into its samples and the casts keep the low byte, e.g.
            // 0x402010 gives 0x40, 0x20, 0x10.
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

std::vector<uint8_t> WithExifOrientation(std::vector<uint8_t> jpeg, int orientation, bool bigEndian) {
    std::vector<uint8_t> tiff;
    // Writes a 16-bit value in the block's chosen byte order.
    auto put16 = [&](int v) {
        const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
        tiff.push_back(bigEndian ? hi : lo);
        tiff.push_back(bigEndian ? lo : hi);
    };
    auto put32 = [&](int v) {
        if (bigEndian)
            put16(v >> 16), put16(v & 0xFFFF);
        else
            put16(v & 0xFFFF), put16(v >> 16);
    };
    // II marks little-endian TIFF data and MM big-endian; the 42 that follows is the TIFF magic
    // number.
    tiff.push_back(bigEndian ? 'M' : 'I');
    tiff.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);            // the first directory follows the header
    put16(1);            // one entry:
    put16(0x0112);       // Orientation,
    put16(3);            // SHORT,
    put32(1);            // one value,
    put16(orientation);  // held in the entry, padded
    put16(0);
    put32(0);  // no next directory
    // APP1 marker, a two-byte length filled in below, then the Exif identifier with its two zero
    // bytes.
    std::vector<uint8_t> segment{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    for (uint8_t byte : tiff) segment.push_back(byte);
    // The length counts itself but not the marker: 10 header bytes plus 26 TIFF bytes is 36, so
    // the length is 34.
    segment[2] = static_cast<uint8_t>((segment.size() - 2) >> 8);
    segment[3] = static_cast<uint8_t>(segment.size() - 2);
    // Right after the start-of-image marker.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

}  // namespace velmar::testing
