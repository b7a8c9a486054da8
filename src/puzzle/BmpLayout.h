// Field access for the BMP layout shared by the bitmap stream and the
// quarter turns: little-endian numbers, padded rows, packed 1- and 4-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar {

constexpr size_t BmpFileHeaderSize = 14;
constexpr size_t BmpInfoHeaderSize = 40;
// Guards against sizes in a stream that no picture of the game comes near.
constexpr int32_t BmpMaxSide = 32768;
constexpr int64_t BmpMaxPixels = int64_t{1} << 28;

// A row of `width` pixels at `bits` per pixel, filled up to 4 bytes.
constexpr size_t BmpRowSize(int64_t width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); }

inline uint32_t GetLE32(const uint8_t* data, size_t at) {
    return uint32_t{data[at]} | (uint32_t{data[at + 1]} << 8) | (uint32_t{data[at + 2]} << 16) |
           (uint32_t{data[at + 3]} << 24);
}
inline uint16_t GetLE16(const uint8_t* data, size_t at) {
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}
inline void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutLE16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Pixels of 1 or 4 bits sit in each byte from the most significant bits down.
inline uint8_t GetPackedIndex(const uint8_t* row, int x, int bits) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    return static_cast<uint8_t>((row[x / perByte] >> shift) & ((1 << bits) - 1));
}
inline void SetPackedIndex(uint8_t* row, int x, int bits, uint8_t value) {
    if (bits == 8) {
        row[x] = value;
        return;
    }
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    const uint8_t mask = static_cast<uint8_t>(((1 << bits) - 1) << shift);
    uint8_t& byte = row[x / perByte];
    byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

}  // namespace velmar
