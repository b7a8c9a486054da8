// Small pictures and helpers shared by the display tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Picture.h"
#include "display/Color565.h"

namespace velmar::testing {

// A picture of one flat colour (0x00RRGGBB).
inline PictureData FlatPicture(int width, int height, uint32_t rgb) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return p;
}

// A picture whose every pixel is distinct: red = x, green = y, blue = 0x40.
inline PictureData GradientPicture(int width, int height) {
    PictureData p = FlatPicture(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.At(x, y) =
                (static_cast<uint32_t>(x * 8 & 0xFF) << 16) | (static_cast<uint32_t>(y * 4 & 0xFF) << 8) | 0x40;
    return p;
}

}  // namespace velmar::testing
