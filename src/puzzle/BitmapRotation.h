// Quarter turns of a bitmap, done on its BMP layout so every pixel depth
// turns the same way (the pieces' turning tools and their starting turns).
#pragma once

#include <cstdint>
#include <vector>

#include "puzzle/Bitmap.h"

namespace velmar {

enum class TurnDirection { Anticlockwise, Clockwise };

// Turns a stream in the BMP layout (positive height, 1..32 bits per pixel) by
// a quarter turn and returns the new stream: the header and colour table are
// copied unchanged except for the exchanged width and height and an image
// size of 0. Throws std::runtime_error("Bitmap image is not valid") when the
// stream does not hold what its header claims.
std::vector<uint8_t> RotateBmpStream(const std::vector<uint8_t>& source, TurnDirection direction);

// Replace the bitmap by a copy turned 90 degrees anticlockwise / clockwise;
// the bitmap keeps its depth.
void RotateBitmapLeft(Bitmap& bitmap);
void RotateBitmapRight(Bitmap& bitmap);

}  // namespace velmar
