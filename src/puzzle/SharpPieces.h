// The sharp look's twins of the puzzle's images: the same pieces, framed
// picture and preview drawn at a whole multiple of the board's size from a
// picture decoded at that multiple, with smooth outlines.
#pragma once

#include "core/Picture.h"
#include "core/PuzzleState.h"
#include "display/SharpImage.h"
#include "puzzle/Knobs.h"

namespace velmar {

// Piece (row, column) at `scale`, cut from `sharpPicture` (the board picture
// at scale times its size) along the outline its board piece was cut with
// (the same grid values, knobs, inset and directions): the picture inside,
// the outline a board pixel wide along the same path, nothing outside, and
// the pixels the outline's outer edge runs through covered in part. The
// outline of an edge lies where the neighbour's does, so two joined pieces
// leave no gap and show one line between them. Null for an outline with no
// area to go round.
SharpImagePtr CutSharpPiece(const PictureData& sharpPicture, int scale, const PuzzleState& state, int row, int column,
                            int inset, KnobDirections directions = KnobDirections::AsGenerated);

// The framed picture and the preview (see MakeFramedPicture, MakePreview) at
// `scale`, from the board picture at that scale; the frame is a board pixel
// wide. std::invalid_argument for a scale outside 2..MaxRenderScale.
SharpImagePtr MakeSharpFramedPicture(const PictureData& sharpPicture, int scale);
SharpImagePtr MakeSharpPreview(const PictureData& sharpPicture, int scale);

}  // namespace velmar
