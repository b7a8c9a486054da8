// Checks shared by the tests of the sharp pieces: a sharp twin against the
// board image it twins, and solved boards composed from either.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/Picture.h"
#include "core/PuzzleState.h"
#include "display/SharpImage.h"

namespace velmar::test {

// Board pixels of `piece` whose twin block disagrees: opaque well inside
// the outline (two pixels from any transparent or outline pixel) but not
// fully covered in the twin, or transparent two pixels clear of the piece
// but covered at all.
inline int TwinMismatches(const PictureData& piece, const SharpImage& twin) {
    const int k = twin.scale;
    if (twin.width != piece.width * k || twin.height != piece.height * k) return -1;
    auto kind = [&](int x, int y) {  // 0 transparent, 1 outline, 2 picture
        if (x < 0 || y < 0 || x >= piece.width || y >= piece.height) return 0;
        const uint32_t p = piece.At(x, y) & 0xFFFFFF;
        return p == TransparentRgb ? 0 : p == OutlineRgb ? 1 : 2;
    };
    int mismatches = 0;
    for (int y = 0; y < piece.height; ++y)
        for (int x = 0; x < piece.width; ++x) {
            bool allPicture = true, allTransparent = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int kd = kind(x + dx, y + dy);
                    allPicture = allPicture && kd == 2;
                    allTransparent = allTransparent && kd == 0;
                }
            if (!allPicture && !allTransparent) continue;
            for (int by = 0; by < k; ++by)
                for (int bx = 0; bx < k; ++bx) {
                    const uint32_t alpha = twin.At(x * k + bx, y * k + by) >> 24;
                    if ((allPicture && alpha != 255) || (allTransparent && alpha != 0)) {
                        ++mismatches;
                        by = bx = k;
                    }
                }
        }
    return mismatches;
}

// A solved board: every piece image drawn at its place in the finished
// picture, (k x) the cells' area of the picture.
struct Composed {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    std::vector<float> covered;  // how much of each pixel the pieces cover
};

template <typename PixelOf>
void Place(Composed& board, int left, int top, int width, int height, PixelOf pixelOf) {
    for (int y = std::max(0, -top); y < height && top + y < board.height; ++y)
        for (int x = std::max(0, -left); x < width && left + x < board.width; ++x) {
            const uint32_t argb = pixelOf(x, y);
            const float a = static_cast<float>(argb >> 24) / 255.0f;
            if (a <= 0) continue;
            const size_t at = static_cast<size_t>(top + y) * board.width + left + x;
            uint32_t mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const float under = static_cast<float>(board.rgb[at] >> shift & 0xFF);
                const float over = static_cast<float>(argb >> shift & 0xFF);
                mixed |= static_cast<uint32_t>(under + (over - under) * a + 0.5f) << shift;
            }
            board.rgb[at] = mixed;
            board.covered[at] += (1.0f - board.covered[at]) * a;
        }
}

// pieceAt(row, column) gives a piece's image; k is 1 for the board's own
// pictures (keyed by TransparentRgb), else the twins' scale.
template <typename PieceAt>
Composed ComposeSolved(const PuzzleState& s, int k, PieceAt pieceAt) {
    Composed board;
    board.width = s.GridN * s.CellWidth * k;
    board.height = s.GridN * s.CellHeight * k;
    board.rgb.assign(static_cast<size_t>(board.width) * board.height, 0xFF00FF);
    board.covered.assign(board.rgb.size(), 0.0f);
    for (int r = 1; r <= s.GridN; ++r)
        for (int c = 1; c <= s.GridN; ++c) {
            const int left = ((c - 1) * s.CellWidth - s.MarginX) * k, top = ((r - 1) * s.CellHeight - s.MarginY) * k;
            const auto& image = pieceAt(r, c);
            if constexpr (std::is_same_v<std::decay_t<decltype(image)>, PictureData>)
                Place(board, left, top, image.width, image.height, [&](int x, int y) {
                    const uint32_t p = image.At(x, y) & 0xFFFFFF;
                    return p == TransparentRgb ? 0u : 0xFF000000u | p;
                });
            else
                Place(board, left, top, image.width, image.height, [&](int x, int y) { return image.At(x, y); });
        }
    return board;
}

}  // namespace velmar::test
