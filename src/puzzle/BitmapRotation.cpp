#include "puzzle/BitmapRotation.h"

#include <cstddef>
#include <cstdint>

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
        const int sx = turn == QuarterTurn::Right ? ty : w - 1 - ty;
        for (int tx = 0; tx < h; ++tx) {
            const int sy = turn == QuarterTurn::Right ? h - 1 - tx : tx;
            target[tx] = bitmap.Row(sy)[sx] & 0x00FFFFFFu;
        }
    }
    bitmap = std::move(turned);
}

}  // namespace velmar
