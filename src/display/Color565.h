// Conversions between 24-bit colours and the display's 16-bit RGB565 pixels.
#pragma once

#include <cstdint>

#include "core/Picture.h"

namespace velmar {

// 0x00RRGGBB -> RGB565.
constexpr uint16_t RgbTo565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

// RGB565 -> 0x00RRGGBB, the low bits filled by repeating the high ones so
// that white stays white.
constexpr uint32_t Rgb565ToRgb(uint16_t p) {
    uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

// A game colour (TColor, 0x00BBGGRR) -> RGB565.
constexpr uint16_t ColorTo565(uint32_t color) { return RgbTo565(ColorToRgb(color)); }

}  // namespace velmar
