// JPEG decoding with libjpeg-turbo. Errors inside the library never unwind
// through C++ code; a picture that cannot be decoded raises std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/Picture.h"

namespace velmar {

PictureData DecodeJpeg(const uint8_t* data, size_t size);
// Decodes at 1/denominator of the full size (denominator 1, 2, 4 or 8), the
// cheap way to make thumbnails.
PictureData DecodeJpegScaled(const uint8_t* data, size_t size, int denominator);

}  // namespace velmar
