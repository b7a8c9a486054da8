// JPEG decoding with libjpeg-turbo. Errors inside the library never unwind
// through C++ code; a picture that cannot be decoded raises std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Picture.h"

namespace velmar {

// The archives' pictures. A file cut short decodes with its missing rows grey.
PictureData DecodeJpeg(const uint8_t* data, size_t size);
// Decodes at 1/denominator of the full size (denominator 1, 2, 4 or 8), the
// cheap way to make thumbnails.
PictureData DecodeJpegScaled(const uint8_t* data, size_t size, int denominator);

// What the header says, read without decoding a pixel: the stored size and
// the EXIF orientation (1 when there is none or it is damaged).
struct JpegHeader {
    int width = 0;
    int height = 0;
    int orientation = 1;
    // What the decoder keeps for the whole picture: the coefficients of a
    // file in several scans (progressive or not), 0 for one scan.
    uint64_t wholePictureBytes = 0;
};
JpegHeader ReadJpegHeader(const uint8_t* data, size_t size);

// Size of the picture decoded at eighths/8 of its stored size (1 to 8).
int JpegScaledSide(int side, int eighths);

// Players' pictures, decoded strictly at eighths/8 of the stored size, one
// row at a time: begin(width, height) first, then row(pixels) for each row
// from the top, 0x00RRGGBB words, turned into sRGB when the file carries a
// colour profile. A file the decoder finds cut short or
// damaged is refused (std::runtime_error) rather than shown half grey.
void DecodeJpegRows(const uint8_t* data, size_t size, int eighths, const std::function<void(int, int)>& begin,
                    const std::function<void(const uint32_t*)>& row);

}  // namespace velmar
