// What one picture may cost before a pixel of it is decoded. A player's
// picture is read and decoded within these whatever its header claims;
// anything more is refused as an unreadable picture.
#pragma once

#include <cstdint>

namespace velmar {

// No photograph the game can show is a larger file: the largest cameras'
// JPEGs are well under it. Checked from the file's size before it is read.
constexpr uint64_t MaxPictureFileBytes = uint64_t{128} << 20;

// What one decode may hold at once: the file's bytes and the buffers the
// decoder keeps for the whole picture (the coefficients of a progressive or
// multi-scan JPEG, the rows of an interlaced PNG). The decoders check it
// before they allocate; libjpeg is held to it as well.
constexpr uint64_t PictureDecodeBudget = uint64_t{192} << 20;

}  // namespace velmar
