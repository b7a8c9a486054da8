// Quarter turns of a bitmap (the pieces' turning tools and their starting
// turns).
#pragma once

#include "display/SharpImage.h"
#include "puzzle/Bitmap.h"

namespace velmar {

enum class QuarterTurn {
    Left,   // anticlockwise
    Right,  // clockwise
};

// Replaces the bitmap by a copy turned 90 degrees. The turned pixels have
// their unused byte clear; the pen colour stays.
void RotateBitmap(Bitmap& bitmap, QuarterTurn turn);

// A piece's sharp twin turned as PieceSprite turns its picture: the copy
// turned 90 degrees, then its top row and left column of board pixels
// (scale image pixels each) left uncovered, as on the board.
SharpImagePtr TurnSharpPiece(const SharpImage& twin, QuarterTurn turn);

}  // namespace velmar
