#include "play/PieceM.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmar {

namespace {

const std::array<double, 256>& CosTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = std::cos(i * 2.0 * std::numbers::pi / 256.0);
        return t;
    }();
    return table;
}

}  // namespace

double Cos256(int32_t angle) { return CosTable()[static_cast<size_t>(angle & 255)]; }

double Sin256(int32_t angle) { return Cos256(angle + 192); }

void TPieceM::Advance(int32_t elapsed) {
    TImageSprite::Advance(elapsed);
    X += Cos256(Heading) * (Speed / 1000.0) * elapsed;
    Y -= Sin256(Heading) * (Speed / 1000.0) * elapsed;
    // Each edge turns the heading back towards the screen; a heading exactly
    // along an axis is never turned, so such a piece drifts away for good.
    if (X < -100) {
        if (Heading > 64 && Heading < 128) Heading -= 64;
        if (Heading > 128 && Heading < 192) Heading += 64;
    }
    if (X > 800) {
        if (Heading > 0 && Heading < 64) Heading += 64;
        if (Heading > 192 && Heading < 256) Heading -= 64;
    }
    if (Y < -100) {
        if (Heading > 0 && Heading < 64) Heading += 192;
        if (Heading > 64 && Heading < 128) Heading += 64;
    }
    if (Y > 600) {
        if (Heading > 128 && Heading < 192) Heading -= 64;
        if (Heading > 192 && Heading < 256) Heading -= 192;
    }
}

}  // namespace velmar
