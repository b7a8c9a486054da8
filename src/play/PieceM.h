// The decorative piece that drifts across the menu screens and turns back
// when it wanders too far off the edges.
#pragma once

#include <cstdint>

#include "display/Sprite.h"

namespace velmar {

// Directions in 256ths of a full turn: 0 right, 64 up, 128 left, 192 down.
double Cos256(int32_t angle);
double Sin256(int32_t angle);

class TPieceM : public TImageSprite {
public:
    explicit TPieceM(TSprite* parent) : TImageSprite(parent) {}

    void Advance(int32_t elapsed) override;

    int32_t Heading = 0;  // 256ths of a turn
    int32_t Speed = 0;    // pixels per second
};

}  // namespace velmar
