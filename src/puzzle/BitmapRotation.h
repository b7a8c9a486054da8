// Quarter turns of a bitmap (the pieces' turning tools and their starting
// turns).
#pragma once

#include "puzzle/Bitmap.h"

namespace velmar {

// Replace the bitmap by a copy turned 90 degrees anticlockwise / clockwise.
// The turned pixels have their unused byte clear; the pen colour stays.
void RotateBitmapLeft(Bitmap& bitmap);
void RotateBitmapRight(Bitmap& bitmap);

}  // namespace velmar
