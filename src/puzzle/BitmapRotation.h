// Quarter turns of a bitmap (the pieces' turning tools and their starting
// turns).
#pragma once

#include "puzzle/Bitmap.h"

namespace velmar {

enum class QuarterTurn {
    Left,   // anticlockwise
    Right,  // clockwise
};

// Replaces the bitmap by a copy turned 90 degrees. The turned pixels have
// their unused byte clear; the pen colour stays.
void RotateBitmap(Bitmap& bitmap, QuarterTurn turn);

}  // namespace velmar
