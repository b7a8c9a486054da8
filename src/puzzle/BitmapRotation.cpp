#include "puzzle/BitmapRotation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "puzzle/BmpLayout.h"

namespace velmar {

std::vector<uint8_t> RotateBmpStream(const std::vector<uint8_t>& source, TurnDirection direction) {
    auto invalid = [] { return std::runtime_error("Bitmap image is not valid"); };
    if (source.size() < BmpFileHeaderSize + BmpInfoHeaderSize || source[0] != 'B' || source[1] != 'M') throw invalid();
    const uint8_t* in = source.data();
    const uint32_t offset = GetLE32(in, 10);
    const int32_t w = static_cast<int32_t>(GetLE32(in, 18));
    const int32_t h = static_cast<int32_t>(GetLE32(in, 22));
    const int bits = GetLE16(in, 28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw invalid();
    if (w <= 0 || h <= 0 || w > BmpMaxSide || h > BmpMaxSide || int64_t{w} * h > BmpMaxPixels) throw invalid();
    const size_t sourceRow = BmpRowSize(w, bits);
    const size_t targetRow = BmpRowSize(h, bits);
    if (offset < BmpFileHeaderSize + BmpInfoHeaderSize || offset > source.size() ||
        sourceRow * h > source.size() - offset)
        throw invalid();

    std::vector<uint8_t> target(targetRow * w + offset, 0);
    std::memcpy(target.data(), in, offset);
    const uint8_t* from = in + offset;
    uint8_t* to = target.data() + offset;
    const size_t bytes = static_cast<size_t>(bits / 8);

    // Rows are stored bottom-up: top-down row y of the source is stored row
    // h - 1 - y; the target is h wide and w high.
    for (int y = 0; y < h; ++y) {
        const uint8_t* sourceLine = from + sourceRow * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            int tx, ty;
            if (direction == TurnDirection::Anticlockwise) {
                tx = y;
                ty = w - 1 - x;
            } else {
                tx = h - 1 - y;
                ty = x;
            }
            uint8_t* targetLine = to + targetRow * (w - 1 - ty);
            if (bits >= 8)
                std::memcpy(targetLine + tx * bytes, sourceLine + x * bytes, bytes);
            else
                SetPackedIndex(targetLine, tx, bits, GetPackedIndex(sourceLine, x, bits));
        }
    }
    PutLE32(target, 18, static_cast<uint32_t>(h));
    PutLE32(target, 22, static_cast<uint32_t>(w));
    PutLE32(target, 34, 0);
    return target;
}

namespace {

void Turn(Bitmap& bitmap, TurnDirection direction) {
    if (bitmap.Empty()) return;
    const int bits = bitmap.BitsPerPixel();
    const std::vector<uint8_t> turned = RotateBmpStream(bitmap.SaveToBmp(bits), direction);
    Bitmap result = Bitmap::LoadFromBmp(turned);
    result.SetPenColor(bitmap.PenColor());
    bitmap = std::move(result);
}

}  // namespace

void RotateBitmapLeft(Bitmap& bitmap) { Turn(bitmap, TurnDirection::Anticlockwise); }
void RotateBitmapRight(Bitmap& bitmap) { Turn(bitmap, TurnDirection::Clockwise); }

}  // namespace velmar
