/*
 * Turns pixel grids a quarter turn, clockwise for Right and anticlockwise for Left: a Bitmap is
 * replaced in place and a sharp twin yields a new shared image. Both walk the target row by row,
 * each row reading one source column, and both clear the top byte: of every pixel in the bitmap,
 * but only in a top and left band of the twin.
 */
#include "puzzle/BitmapRotation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmar {

void RotateBitmap(Bitmap& bitmap, QuarterTurn turn) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // The turned bitmap is h wide and w high; each target row is one source
    // column, read bottom to top (clockwise) or top to bottom (anticlockwise).
    Bitmap turned(h, w);
    turned.SetPenColor(bitmap.PenColor());
    for (int ty = 0; ty < w; ++ty) {
        uint32_t* target = turned.Row(ty);
        // Clockwise example with w=3, h=2: target (0,0) has sx 0 and sy 1, so the source's
        // bottom-left pixel becomes the top-left.
        const int sx = turn == QuarterTurn::Right ? ty : w - 1 - ty;
        for (int tx = 0; tx < h; ++tx) {
            const int sy = turn == QuarterTurn::Right ? h - 1 - tx : tx;
            target[tx] = bitmap.Row(sy)[sx] & 0x00FFFFFFu;
        }
    }
    bitmap = std::move(turned);
}

SharpImagePtr TurnSharpPiece(const SharpImage& twin, QuarterTurn turn) {
    auto turned = std::make_shared<SharpImage>();
    turned->scale = twin.scale;
    turned->width = twin.height;
    turned->height = twin.width;
    turned->pixels.resize(twin.pixels.size());
    const int w = twin.width, h = twin.height;
    for (int ty = 0; ty < w; ++ty) {
        uint32_t* target = turned->pixels.data() + static_cast<size_t>(ty) * h;
        const int sx = turn == QuarterTurn::Right ? ty : w - 1 - ty;
        for (int tx = 0; tx < h; ++tx) {
            const int sy = turn == QuarterTurn::Right ? h - 1 - tx : tx;
            target[tx] = twin.At(sx, sy);
        }
    }
    // The clamp keeps the loops inside a twin smaller than scale; rows above band are cleared
    // whole, and lower rows only in their first band columns.
    const int band = std::min(twin.scale, std::min(turned->width, turned->height));
    for (int y = 0; y < turned->height; ++y)
        for (int x = 0; x < (y < band ? turned->width : band); ++x) turned->At(x, y) &= 0x00FFFFFFu;
    return turned;
}

}  // namespace velmar
