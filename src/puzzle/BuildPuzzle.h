// Turning the chosen picture into the play screen's images and sprites: a new
// puzzle (BuildPuzzle, declared with the screens) or the pieces of a saved one.
#pragma once

#include <stdexcept>
#include <string>

namespace velmar {

class TMainForm;

// A picture that cannot become a puzzle: it does not decode, it is too small
// for the grid, or the chosen index names no picture. Nothing of the play
// engine is left half built when this is thrown.
class PuzzleRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Recreates the pieces of a saved game from the loaded GridSizeCode, picture
// and EdgeGrid: every inner knob points right or down, the pieces lie at
// (0, 0) with Z 0 and no turns, TopZ is 0 and JoinFlags is left as loaded.
// Throws PuzzleRefused as BuildPuzzle does.
void RebuildPuzzle(TMainForm& form);

// Recreates the pieces of the game in progress kept on leaving: as
// RebuildPuzzle, but every knob points the way EdgeGrid says, each piece is
// drawn first with the inset PieceInsets keeps and the background is tile
// BackgroundTile, so the puzzle looks exactly as it did.
void ResumePuzzle(TMainForm& form);

}  // namespace velmar
