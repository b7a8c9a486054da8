/*
 * Lays out the pieces' scatter slots, sizes the framed preview and cuts a picture into pieces in
 * stages guarded by Expect. After the constructor checks and converts the picture,
 * DrawBackgroundTile, PrepareGrid, NextPiece and Finish must come in that order, each moving
 * stage_ on; FramedPicture and Preview can be called at any stage. Each piece is drawn on a window
 * of the picture, outlined, flood filled from its corner and checked for leaks, and redrawn with a
 * growing inset until it holds or the attempt limit is reached. TopZ, BackgroundTile, PieceInsets,
 * the edge shapes and the join flags in PuzzleState, and the GameRandom sequence, are shared with
 * the rest of the game.
 */
#include "puzzle/PuzzleCutter.h"

#include <algorithm>
#include <stdexcept>

#include "puzzle/Knobs.h"

namespace velmar {

SlotGrid MakeSlotGrid(const PuzzleState& s) {
    const int n = s.GridN;
    // E.g. CellWidth 100 and GridN 4 give (790 - 50) / 4 = 185, so the columns lie at x 0, 185,
    // 370 and 555.
    const int spacingX = (790 - s.CellWidth / 2) / n;
    const int spacingY = (390 - s.CellHeight) / n;
    SlotGrid slots(static_cast<size_t>(n) * n);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
            SlotPosition& slot = slots[static_cast<size_t>((r - 1) * n + (c - 1))];
            slot.x = (c - 1) * spacingX;
            // The right half is c > n / 2: with n 4 and spacingY 77, columns 3 and 4 of row 4 lie
            // at y 201 instead of 231.
            slot.y = (r == n && c > n / 2) ? (n - 1) * spacingY - 30 : (r - 1) * spacingY;
        }
    }
    return slots;
}

void ShuffleSlots(SlotGrid& slots, int n, GameRandom& random) {
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
            // Random(n - 1) + 1 gives 1..n-1, so the last row and column are never drawn as
            // partners but are still swapped when visited.
            const int partnerRow = random.Random(n - 1) + 1;
            const int partnerColumn = random.Random(n - 1) + 1;
            std::swap(slots[static_cast<size_t>((r - 1) * n + (c - 1))],
                      slots[static_cast<size_t>((partnerRow - 1) * n + (partnerColumn - 1))]);
        }
    }
}

PreviewSize PreviewSizeFor(int pw, int ph) {
    if (pw <= 0 || ph <= 0) throw std::invalid_argument("A preview needs a picture");
    // 64-bit products keep large pictures from overflowing. E.g. 400 x 300 gives 200 x 150; 300 x
    // 400 first gives height 266, over 180, so it becomes 135 x 180.
    PreviewSize size{200, static_cast<int>(int64_t{ph} * 200 / pw)};
    if (size.height > 180) size = {static_cast<int>(int64_t{pw} * 180 / ph), 180};
    return size;
}

namespace {

void DrawFrame(Bitmap& bitmap, int right, int bottom) {
    bitmap.SetPenColor(FrameRgb);
    bitmap.MoveTo(0, 0);
    bitmap.LineTo(right, 0);
    bitmap.LineTo(right, bottom);
    bitmap.LineTo(0, bottom);
    bitmap.LineTo(0, 0);
}

}  // namespace

Bitmap MakeFramedPicture(const PictureData& picture) {
    // The frame runs round the picture without touching it, so the picture
    // goes in first, each pixel written once.
    Bitmap framed = Bitmap::Window(picture, 1, 1, picture.width + 2, picture.height + 2);
    // The window is two pixels wider and taller than the picture, so column and row width + 1,
    // height + 1 are its last ones.
    DrawFrame(framed, picture.width + 1, picture.height + 1);
    return framed;
}

Bitmap MakePreview(const PictureData& picture) {
    const PreviewSize size = PreviewSizeFor(picture.width, picture.height);
    Bitmap preview(size.width + 2, size.height + 2, 0);
    DrawFrame(preview, size.width + 1, size.height + 1);
    // The picture fills the inside of the frame, from 1 to the size plus 1.
    preview.StretchDraw(1, 1, size.width + 1, size.height + 1, picture);
    return preview;
}

PuzzleCutter::PuzzleCutter(PictureData picture, int gridSizeCode, bool rotatePieces, CutMode mode, PuzzleState& state,
                           GameRandom& random, UnusedByte unused)
    : gridSizeCode_(gridSizeCode), rotatePieces_(rotatePieces), mode_(mode), state_(state), random_(random) {
    CheckPictureFitsGrid(picture.width, picture.height, gridSizeCode);
    source_ = Bitmap::FromPicture(std::move(picture), unused);
    // Counted afresh, so the first piece of a build gets Z 1.
    state_.TopZ = 0;
}

void PuzzleCutter::Expect(Stage stage) const {
    if (stage_ != stage) throw std::logic_error("Puzzle cutting stages called out of order");
}

int PuzzleCutter::DrawBackgroundTile() {
    Expect(Stage::Created);
    stage_ = Stage::TileDrawn;
    // A resumed game keeps the loaded tile and spends no random draw on it.
    if (mode_ != CutMode::Resume) state_.BackgroundTile = random_.Random(4) + 1;
    return state_.BackgroundTile;
}

void PuzzleCutter::PrepareGrid() {
    Expect(Stage::TileDrawn);
    // Only a build lays out slots; after a rebuild or resume Slots() stays empty.
    SetGridValues(state_, source_.Width(), source_.Height(), gridSizeCode_);
    if (mode_ == CutMode::Build) {
        slots_ = MakeSlotGrid(state_);
        ShuffleSlots(slots_, state_.GridN, random_);
    }
    stage_ = Stage::GridReady;
}

bool PuzzleCutter::DrawAndCheck(int row, int column, int inset) {
    const PuzzleState& s = state_;
    // A new bitmap each time: the last piece took the one it was cut on.
    working_ =
        Bitmap::Window(source_.Picture(), s.MarginX - (column - 1) * s.CellWidth, s.MarginY - (row - 1) * s.CellHeight,
                       PieceBitmapWidth(s), PieceBitmapHeight(s), OutlineRgb, reached_);
    DrawPieceOutline(s, row, column, working_, inset,
                     mode_ == CutMode::Rebuild ? KnobDirections::AllOutward : KnobDirections::AsGenerated);
    // The fill starts in the bitmap's top-left corner, in the margin outside the outline, and
    // stops at OutlineRgb.
    working_.FloodFill(0, 0, OutlineRgb, TransparentRgb, &reached_);
    // The fill has leaked in through a gap when it reached the cell's middle
    // or the inside of its top-left corner. Asking where the fill went, not
    // which colour a pixel has, keeps a picture's own cyan from failing it.
    auto reached = [&](int x, int y) { return reached_[static_cast<size_t>(y) * working_.Width() + x] != 0; };
    return !reached(s.MarginX + s.CellWidth / 2, s.MarginY + s.CellHeight / 2) &&
           !reached(s.MarginX + 2, s.MarginY + 2);
}

bool PuzzleCutter::NextPiece(PieceCut& piece) {
    Expect(Stage::GridReady);
    const int n = state_.GridN;
    if (nextIndex_ >= n * n) {
        stage_ = Stage::PiecesDone;
        return false;
    }
    const int row = nextIndex_ / n + 1;
    const int column = nextIndex_ % n + 1;
    const bool build = mode_ == CutMode::Build;

    uint8_t& keptInset = state_.PieceInsets[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    // A resumed piece starts at its kept inset, so its first drawing matches what was shown
    // before.
    int inset = mode_ == CutMode::Resume ? keptInset : StartingInset(gridSizeCode_);
    int attempts = 0;
    bool closed = false;
    const int limit = build ? MaxBuildAttempts : MaxRebuildAttempts;
    while (true) {
        if (build) GenerateKnobs(state_, row, column, random_);
        closed = DrawAndCheck(row, column, inset);
        // Records the inset of the latest drawing, clamped to fit a byte.
        keptInset = static_cast<uint8_t>(std::min(inset, 255));
        ++attempts;
        // The first three drawings use the starting inset; each one after that uses one more, e.g.
        // start 1 gives 1, 1, 1, 2, 3.
        if (attempts > 2) ++inset;
        // At least one drawing is always made; an unclosed piece is kept once the limit is
        // reached.
        if (closed || attempts >= limit) break;
    }

    piece.row = row;
    piece.column = column;
    // The piece keeps the bitmap it was cut on; the next one gets a new one.
    piece.image = std::move(working_);
    piece.attempts = attempts;
    piece.closed = closed;
    piece.x = piece.y = piece.z = piece.quarterTurns = 0;
    if (build) {
        const SlotPosition& slot = slots_[static_cast<size_t>(nextIndex_)];
        // Random(30) gives 0..29, so x moves -15..14 from the slot and y lies 195..224 below it.
        piece.x = slot.x + random_.Random(30) - 15;
        piece.y = slot.y + random_.Random(30) + 195;
        piece.z = ++state_.TopZ;
        // Drawn after the position, so the random order stays the same with rotation on or off.
        if (rotatePieces_) piece.quarterTurns = random_.Random(4);
    }
    ++nextIndex_;
    return true;
}

void PuzzleCutter::Finish() {
    // Lets Finish follow the last piece without a closing call to NextPiece that returns false.
    if (stage_ == Stage::GridReady && nextIndex_ >= state_.GridN * state_.GridN) stage_ = Stage::PiecesDone;
    Expect(Stage::PiecesDone);
    if (mode_ == CutMode::Build) state_.ClearJoinFlags();
    // Releases the working bitmap; a moved-from one stays after the last piece.
    working_ = Bitmap();
    stage_ = Stage::Finished;
}

PuzzleCut CutPuzzle(const PictureData& picture, int gridSizeCode, bool rotatePieces, CutMode mode, PuzzleState& state,
                    GameRandom& random) {
    PuzzleCutter cutter(picture, gridSizeCode, rotatePieces, mode, state, random);
    PuzzleCut cut;
    cut.framedPicture = cutter.FramedPicture();
    cut.preview = cutter.Preview();
    cut.backgroundTile = cutter.DrawBackgroundTile();
    cutter.PrepareGrid();
    PieceCut piece;
    while (cutter.NextPiece(piece)) cut.pieces.push_back(std::move(piece));
    // Taken before Finish; empty unless the mode is Build.
    cut.slots = cutter.Slots();
    cutter.Finish();
    return cut;
}

}  // namespace velmar
