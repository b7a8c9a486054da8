// Random knob shapes for the inner edges and the outline of a piece drawn
// from them. Both pieces of an edge draw the same shape against the same
// line, so a knob and its hole always fit.
#pragma once

#include <vector>

#include "core/PuzzleState.h"
#include "core/Random.h"
#include "puzzle/Bitmap.h"

namespace velmar {

// Draws new RightEdge and then BottomEdge shapes for piece (row, column),
// reading the records of the pieces to the left, above and above-right.
void GenerateKnobs(PuzzleState& state, int row, int column, GameRandom& random);

enum class KnobDirections {
    AsGenerated,  // each edge's Outward says which side its knob is on
    AllOutward,   // a rebuilt puzzle: every inner knob points right or down
};

// Draws the one-pixel outline of piece (row, column) in OutlineRgb on its
// piece bitmap: straight on the puzzle's border, knobs and holes inside.
void DrawPieceOutline(const PuzzleState& state, int row, int column, Bitmap& canvas, int inset,
                      KnobDirections directions = KnobDirections::AsGenerated);

// A point in the piece bitmap's own units: pixel (x, y) covers x..x+1 and
// y..y+1, so the middle of a pixel lies at (x + 0.5, y + 0.5).
struct OutlinePoint {
    double x = 0;
    double y = 0;
};

// The same outline as a closed path of short straight steps (no longer than
// about `step` along the knobs' curves) through the middles of the pixels
// DrawPieceOutline sets, going once round the piece. The two pieces of an
// edge get the same points along it, in the opposite order.
std::vector<OutlinePoint> PieceOutlinePath(const PuzzleState& state, int row, int column, int inset,
                                           KnobDirections directions = KnobDirections::AsGenerated, double step = 0.25);

}  // namespace velmar
