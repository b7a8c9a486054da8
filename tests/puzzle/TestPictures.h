// Pictures made in memory for the puzzle tests: smooth gradients with some
// texture, like a photograph, and never the outline or transparent colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Picture.h"

namespace velmar::test {

inline PictureData GradientPicture(int width, int height) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = 40 + static_cast<uint32_t>(x * 200 / width);
            const uint32_t g = 20 + static_cast<uint32_t>(y * 200 / height);
            const uint32_t b = 60 + static_cast<uint32_t>((x * 7 + y * 13) % 150);
            p.At(x, y) = (r << 16) | (g << 8) | b;
        }
    return p;
}

inline PictureData PlainPicture(int width, int height, uint32_t rgb) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return p;
}

}  // namespace velmar::test
