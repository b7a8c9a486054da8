// Cutting a picture into the pieces of a puzzle, without the image lists and
// sprites: the build and the rebuild call these stages in order and wire each
// result to an image item or a sprite as it comes, so the random draws happen
// in exactly the game's order:
//
//   PuzzleCutter cutter(picture, code, mode, state, random);  // TopZ := 0
//   cutter.FramedPicture(); cutter.Preview();                  // items 0 and 1
//   cutter.DrawBackgroundTile();                               // Random(4)
//   cutter.PrepareGrid();                                      // grid values, slots, shuffle
//   while (cutter.NextPiece(piece)) { ... }                    // knobs, X, Y, turns
//   cutter.Finish();                                           // joins cleared (build only)
#pragma once

#include <vector>

#include "core/PuzzleState.h"
#include "core/Random.h"
#include "puzzle/Bitmap.h"

namespace velmar {

struct SlotPosition {
    int x = 0;
    int y = 0;
};
// GridN x GridN slots in row order: slot (r, c) is at (r - 1) * GridN + (c - 1).
using SlotGrid = std::vector<SlotPosition>;

// Where the pieces lie before the shuffle: spread across the lower board,
// with the right half of the last row lifted clear of the board's edge.
SlotGrid MakeSlotGrid(const PuzzleState& state);
// Exchanges each slot in row order with a partner from rows and columns
// 1..GridN-1 (row draw first, then column).
void ShuffleSlots(SlotGrid& slots, int gridN, GameRandom& random);

struct PreviewSize {
    int width = 0;
    int height = 0;
};
// The preview fits 200 x 180 and keeps the picture's proportions.
PreviewSize PreviewSizeFor(int pictureWidth, int pictureHeight);

// The whole picture inside a one-pixel frame (the enlarged preview and the
// finished puzzle show it), and the small framed preview.
Bitmap MakeFramedPicture(const PictureData& picture);
Bitmap MakePreview(const PictureData& picture);

enum class CutMode {
    Build,    // new knobs, shuffled scatter positions, optional starting turns
    Rebuild,  // knobs from EdgeGrid, all pointing right or down; pieces unplaced
    // The game in progress brought back: knobs from EdgeGrid pointing the way
    // they were built, each piece drawn first with its kept inset, the kept
    // background tile (no random draw); pieces unplaced.
    Resume,
};

struct PieceCut {
    int row = 0;
    int column = 0;
    Bitmap image;  // TransparentRgb outside the outline
    int x = 0;     // top-left corner of the bitmap on the board
    int y = 0;
    int z = 0;             // the TopZ the piece was given (0 when rebuilt)
    int quarterTurns = 0;  // clockwise turns to apply (build with rotation on)
    int attempts = 0;      // drawings needed until the outline held
    bool closed = false;   // whether the last drawing passed the leak check
};

// A build redraws a leaking piece with fresh knobs; one that still leaks
// after this many drawings is kept as it is, so no picture can hang the game.
constexpr int MaxBuildAttempts = 50;
// A rebuild redraws the same shapes with a growing inset at most this often.
constexpr int MaxRebuildAttempts = 11;

class PuzzleCutter {
public:
    // Throws std::runtime_error when the picture is too small for the grid
    // (a cell under MinCellSide pixels) or the code is not 1..6.
    // A picture straight from the JPEG decoder is passed with
    // UnusedByte::Clear and spared a pass over its pixels.
    PuzzleCutter(PictureData picture, int gridSizeCode, bool rotatePieces, CutMode mode, PuzzleState& state,
                 GameRandom& random, UnusedByte unused = UnusedByte::MayBeSet);

    Bitmap FramedPicture() const { return MakeFramedPicture(source_.Picture()); }
    Bitmap Preview() const { return MakePreview(source_.Picture()); }
    // The digit of the background tile "t1".."t4": Random(4) + 1, or the
    // kept one when a game is brought back. Recorded in BackgroundTile.
    int DrawBackgroundTile();
    // Sets the grid values; for a build also lays out and shuffles the slots.
    void PrepareGrid();
    const SlotGrid& Slots() const { return slots_; }
    // Cuts the next piece in row order; false once every piece is cut.
    bool NextPiece(PieceCut& piece);
    // A build ends with every join cleared; a rebuild keeps the loaded ones.
    void Finish();

    int PictureWidth() const { return source_.Width(); }
    int PictureHeight() const { return source_.Height(); }

private:
    enum class Stage { Created, TileDrawn, GridReady, PiecesDone, Finished };
    void Expect(Stage stage) const;
    bool DrawAndCheck(int row, int column, int inset);

    Bitmap source_;
    int gridSizeCode_;
    bool rotatePieces_;
    CutMode mode_;
    PuzzleState& state_;
    GameRandom& random_;
    Stage stage_ = Stage::Created;
    SlotGrid slots_;
    Bitmap working_;
    std::vector<uint8_t> reached_;
    int nextIndex_ = 0;
};

// Every stage at once, for callers that want all results together.
struct PuzzleCut {
    Bitmap framedPicture;
    Bitmap preview;
    int backgroundTile = 0;
    SlotGrid slots;  // after the shuffle
    std::vector<PieceCut> pieces;
};
PuzzleCut CutPuzzle(const PictureData& picture, int gridSizeCode, bool rotatePieces, CutMode mode, PuzzleState& state,
                    GameRandom& random);

}  // namespace velmar
