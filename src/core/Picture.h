// A picture in memory: the common currency between the image archive, the
// JPEG decoder, the puzzle's bitmaps and the drawing surfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar {

// Pixels are 0x00RRGGBB (blue in the low byte), row-major, top row first.
// Colours the game names (TColor) are packed the other way round, 0x00BBGGRR;
// convert with ColorToRgb / RgbToColor.
struct PictureData {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr uint32_t ColorToRgb(uint32_t color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr uint32_t RgbToColor(uint32_t rgb) { return ColorToRgb(rgb); }

}  // namespace velmar
