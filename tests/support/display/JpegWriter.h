// JPEG files made by the tests themselves, so no picture fixture is needed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Picture.h"

namespace velmar::testing {

// Encodes a picture (pixels 0x00RRGGBB) as a baseline (or progressive)
// JPEG file in memory.
std::vector<uint8_t> EncodeJpeg(const PictureData& picture, int quality = 90, bool progressive = false);

// The JPEG with an EXIF block holding only an Orientation tag (1 to 8), as
// cameras and phones write it; bigEndian picks the block's byte order.
std::vector<uint8_t> WithExifOrientation(std::vector<uint8_t> jpeg, int orientation, bool bigEndian = false);

}  // namespace velmar::testing
