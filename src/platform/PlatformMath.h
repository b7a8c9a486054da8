// Small conversions the platforms share, free of SDL so they can be checked
// without a window or a sound device.
#pragma once

#include <algorithm>
#include <cstdint>

namespace velmar {

// Pointer positions outside the 800x600 surface (the letterbox bars, a pointer
// dragged off the window) are pinned to its nearest edge.
constexpr int ClampCoordinate(int value, int size) { return std::clamp(value, 0, size > 0 ? size - 1 : 0); }

// A volume line value (left channel in the low 16 bits, right in the high 16)
// as the mixer's 0..128 level, from the average of both channels.
constexpr int MixerLevelFromLineVolume(uint32_t value, int maxLevel = 128) {
    const uint32_t left = value & 0xFFFF;
    const uint32_t right = value >> 16;
    const uint64_t average2 = left + right;  // twice the average, 0..131070
    return static_cast<int>((average2 * static_cast<uint64_t>(maxLevel) + 65535) / 131070);
}

}  // namespace velmar
