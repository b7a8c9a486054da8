// JPEG files made by the tests themselves, so no picture fixture is needed.
#pragma once

#include <cstdint>
#include <vector>

#include "display/Picture.h"

namespace velmar::testing {

// Encodes a picture (pixels 0x00RRGGBB) as a baseline JPEG file in memory.
std::vector<uint8_t> EncodeJpeg(const PictureData& picture, int quality = 90);

}  // namespace velmar::testing
