// Device-independent bitmaps: the `TDIB` graphic of the image archive (no file
// header) and BMP files (with it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Picture.h"

namespace velmar {

// A DIB starting at its 12- or 40-byte header; "DIB is invalid" (EInvalidGraphic)
// for any other header, an unsupported layout or a short read.
PictureData DecodeDib(const uint8_t* data, size_t size);
// A BMP file: the 14-byte file header, then a DIB.
PictureData DecodeBmpFile(const uint8_t* data, size_t size);
// 24 bits per pixel, uncompressed, 40-byte header, bottom-up rows.
std::vector<uint8_t> EncodeDib24(const PictureData& picture);

}  // namespace velmar
