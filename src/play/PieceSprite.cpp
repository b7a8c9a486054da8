// Pieces: carrying a joined group, snapping to an upright neighbour, joining
// on put-down, quarter turns and the hint.
#include <cmath>

#include "core/InputState.h"
#include "core/PlayState.h"
#include "core/PuzzleState.h"
#include "display/ImageList.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "puzzle/Bitmap.h"
#include "puzzle/BitmapRotation.h"

namespace velmar {

namespace {

// Distances are compared after rounding to the nearest pixel, halves to even.
long Nearest(double value) { return std::lrint(value); }

}  // namespace

// Registers the piece with the table, so it takes part in every walk over the table's pieces:
// snapping, group toggles, joins and hints.
PieceSprite::PieceSprite(TSprite* parent, const PlayContext& context) : PlayImageSprite(parent, context) {
    context_.table.AddPiece(*this);
}

// Runs in both move passes: the first (elapsed above zero) searches for a snap, while the second
// (Move(0)) only applies the snap offset the first pass recorded in the shared play state.
void PieceSprite::Advance(int32_t elapsed) {
    PlayImageSprite::Advance(elapsed);
    if (Held) {
        if (elapsed > 0) SearchSnap();
        const PlayState& play = context_.play;
        if (play.SnapMoved) {
            X -= play.SnapDX;
            Y -= play.SnapDY;
        }
    }
    // The hint's blink lasts until more than 1000 ms have built up, then falls back to one still,
    // non-looping frame.
    if (Blinking) {
        BlinkMs += elapsed;
        if (BlinkMs > 1000) {
            Blinking = false;
            FrameLoop = false;
            FramePos = 0;
            FrameCount = 1;
        }
    }
}

// Places the carried piece at the pointer minus its grab offset, then does what one move pass
// would do; CarryToPointer calls it twice, first with firstPass true.
void PieceSprite::FollowPointer(bool firstPass) {
    X = context_.input.MouseX - GrabX;
    Y = context_.input.MouseY - GrabY;
    if (firstPass) SearchSnap();
    const PlayState& play = context_.play;
    if (play.SnapMoved) {
        X -= play.SnapDX;
        Y -= play.SnapDY;
    }
}

// Only a root piece searches. It marks itself Visiting so it skips itself, and it never snaps to a
// turned piece. For each unjoined neighbour, both offsets must round to less than SnapDistance.
// Example: cw 50, X 100, neighbour at px 152 and the same Y gives -2. With a tolerance of 5 the
// snap is recorded as SnapDX -2, and X becomes 102.
void PieceSprite::SearchSnap() {
    if (!Root()) return;
    const PuzzleState& puzzle = context_.puzzle;
    const auto& flags = puzzle.JoinFlags;
    const auto& own = flags[Row][Column];
    const double cw = puzzle.CellWidth, ch = puzzle.CellHeight;
    const long tolerance = puzzle.SnapDistance;
    // Rounding is to even, so an offset of 2.5 counts as 2.
    auto within = [tolerance](double d) { return std::labs(Nearest(d)) < tolerance; };

    Visiting = true;
    bool snapped = false;
    PlayState& play = context_.play;
    // Only the first snap found is recorded; a later match still moves X and Y, but leaves the
    // recorded offset alone.
    auto record = [&](double dx, double dy) {
        if (snapped) return;
        play.SnapDX = static_cast<int32_t>(Nearest(dx));
        play.SnapDY = static_cast<int32_t>(Nearest(dy));
        snapped = true;
    };

    for (PieceSprite* other : context_.table.Pieces()) {
        PieceSprite& p = *other;
        if (p.Visiting || p.Rotation != 0) continue;
        const double px = p.X, py = p.Y;
        const bool sameRow = p.Row == Row, sameColumn = p.Column == Column;
        // A neighbour's flags are read only once a piece at that cell exists, so a piece on an
        // edge never indexes a cell past the grid.
        if (sameRow && p.Column == Column + 1 && !own.JoinedRight && !flags[Row][Column + 1].JoinedLeft) {
            if (within(X + cw - px) && within(Y - py)) {
                record(X + cw - px, Y - py);
                X = px - cw;
                Y = py;
            }
        }
        if (sameRow && p.Column == Column - 1 && !own.JoinedLeft && !flags[Row][Column - 1].JoinedRight) {
            if (within(X - cw - px) && within(Y - py)) {
                record(X - cw - px, Y - py);
                X = px + cw;
                Y = py;
            }
        }
        if (sameColumn && p.Row == Row + 1 && !own.JoinedBelow && !flags[Row + 1][Column].JoinedAbove) {
            if (within(Y + ch - py) && within(X - px)) {
                record(X - px, Y + ch - py);
                Y = py - ch;
                X = px;
            }
        }
        if (sameColumn && p.Row == Row - 1 && !own.JoinedAbove && !flags[Row - 1][Column].JoinedBelow) {
            if (within(Y - ch - py) && within(X - px)) {
                record(X - px, Y - ch - py);
                Y = py + ch;
                X = px;
            }
        }
    }
    Visiting = false;
    if (snapped) play.SnapMoved = true;
}

// Visiting stays set during the walk, so the recursive toggles of joined pieces never come back to
// this one. Joins are looked for only on put-down.
void PieceSprite::ToggleHeld() {
    PlayImageSprite::ToggleHeld();
    Visiting = true;
    GroupWalk();
    if (!Held) JoinNeighbours();
    Visiting = false;
}

// Toggles every piece joined to this one whose Held differs from it. Each toggle walks on from
// that piece, so the whole joined group is picked up or put down together.
void PieceSprite::GroupWalk() {
    if (!Root()) return;
    const auto& own = context_.puzzle.JoinFlags[Row][Column];
    // Index by index: a recursive toggle may raise pieces but never adds or
    // removes any.
    const std::vector<PieceSprite*>& pieces = context_.table.Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        PieceSprite* p = pieces[i];
        if (p->Visiting || p->Held == Held) continue;
        const bool joined = (own.JoinedRight && p->Row == Row && p->Column == Column + 1) ||
                            (own.JoinedLeft && p->Row == Row && p->Column == Column - 1) ||
                            (own.JoinedAbove && p->Row == Row - 1 && p->Column == Column) ||
                            (own.JoinedBelow && p->Row == Row + 1 && p->Column == Column);
        if (joined) p->ToggleHeld();
    }
}

// A side joins only when the neighbour lies exactly one cell away after rounding. Flags are only
// ever set here, never cleared.
void PieceSprite::JoinNeighbours() {
    if (!Root()) return;
    PuzzleState& puzzle = context_.puzzle;
    auto& flags = puzzle.JoinFlags;
    auto& own = flags[Row][Column];
    const double cw = puzzle.CellWidth, ch = puzzle.CellHeight;
    auto exact = [](double d) { return Nearest(d) == 0; };
    for (const PieceSprite* other : context_.table.Pieces()) {
        const PieceSprite& p = *other;
        if (p.Visiting) continue;
        if (p.Row == Row && p.Column == Column + 1 && exact(X + cw - p.X) && exact(Y - p.Y)) own.JoinedRight = 1;
        if (p.Row == Row && p.Column == Column - 1 && exact(X - cw - p.X) && exact(Y - p.Y)) own.JoinedLeft = 1;
        if (p.Row == Row + 1 && p.Column == Column && exact(Y + ch - p.Y) && exact(X - p.X)) own.JoinedBelow = 1;
        if (p.Row == Row - 1 && p.Column == Column && exact(Y - ch - p.Y) && exact(X - p.X)) own.JoinedAbove = 1;
    }
    // Mirrors each join onto the neighbour, so both pieces of a pair agree.
    if (own.JoinedRight) flags[Row][Column + 1].JoinedLeft = 1;
    if (own.JoinedLeft) flags[Row][Column - 1].JoinedRight = 1;
    if (own.JoinedAbove) flags[Row - 1][Column].JoinedBelow = 1;
    if (own.JoinedBelow) flags[Row + 1][Column].JoinedAbove = 1;
}

// A turned piece comes to the front: if it lies below TopZ, TopZ is raised by one and given to it.
void PieceSprite::Rotate(QuarterTurn turn) {
    auto& topZ = context_.puzzle.TopZ;
    if (Z() < topZ) SetZ(++topZ);
    if (!Picture) return;
    Bitmap turned = Bitmap::FromPicture(Picture->Picture());
    RotateBitmap(turned, turn);
    if (turn == QuarterTurn::Left)
        Rotation = Rotation == 0 ? 3 : Rotation - 1;
    else
        Rotation = Rotation == 3 ? 0 : Rotation + 1;
    // The top row and the left column go transparent: the closed pen path
    // round the bitmap stops one pixel short of each corner it heads for.
    const int w = turned.Width(), h = turned.Height();
    turned.SetPenColor(TransparentRgb);
    turned.MoveTo(0, 0);
    turned.LineTo(w, 0);
    turned.LineTo(w, h);
    turned.LineTo(0, h);
    turned.LineTo(0, 0);
    // The sharp twins turn with the picture.
    SharpImagePtr twins[MaxRenderScale + 1];
    for (int scale = 2; scale <= MaxRenderScale; ++scale)
        if (const SharpImage* twin = Picture->Twin(scale)) twins[scale] = TurnSharpPiece(*twin, turn);
    Picture->SetPicture(turned.TakePicture());
    for (const SharpImagePtr& twin : twins)
        if (twin) Picture->SetTwin(twin);
    Picture->Restore();
}

void StartBlink(PieceSprite& piece) {
    // A piece already blinking keeps its running count; a second hint does not restart it.
    if (piece.Blinking) return;
    piece.Blinking = true;
    piece.FrameCount = 2;
    piece.FrameSpeed = 0.01;
    piece.FrameLoop = true;
    piece.BlinkMs = 0;
}

// The piece's box, cell plus both margins, is split by its diagonals into four triangles: top 1,
// right 2, bottom 3, left 4. A pointer exactly on a diagonal, or outside the box, picks none.
void ShowNeighbour(PieceSprite& piece) {
    const PlayContext& context = piece.Context();
    const PuzzleState& puzzle = context.puzzle;
    const int w = puzzle.CellWidth + 2 * puzzle.MarginX;
    const int h = puzzle.CellHeight + 2 * puzzle.MarginY;
    if (w <= 0 || h <= 0) return;
    const double x = piece.X, y = piece.Y;
    // w / 2 divides whole numbers, so for a width of 51 the centre lies 25 pixels in.
    const double cx = x + w / 2, cy = y + h / 2;
    const double kx = (w / 2.0) / (h / 2.0), ky = (h / 2.0) / (w / 2.0);
    const double mx = context.input.MouseX, my = context.input.MouseY;

    int side = 0;
    if (y < my && my < cy && std::fabs(mx - cx) < (cy - my) * kx) side = 1;
    if (cy < my && my < y + h && std::fabs(mx - cx) < (my - cy) * kx) side = 3;
    if (x < mx && mx < cx && std::fabs(my - cy) < (cx - mx) * ky) side = 4;
    if (cx < mx && mx < x + w && std::fabs(my - cy) < (mx - cx) * ky) side = 2;
    if (side == 0) return;
    // Maps the screen side back to the unturned piece. Example: after one right turn (Rotation 1),
    // the top (1) becomes 0, then 4, which is the left neighbour, the side that turned to the top.
    side -= piece.Rotation;
    if (side <= 0) side += 4;

    int row = piece.Row, column = piece.Column;
    switch (side) {
    case 1:
        --row;
        break;
    case 2:
        ++column;
        break;
    case 3:
        ++row;
        break;
    default:
        --column;
        break;
    }
    // Only a root piece shows a hint. A neighbour cell off the grid matches no piece, so nothing
    // blinks.
    if (!piece.Root()) return;
    for (PieceSprite* p : context.table.Pieces())
        if (p->Row == row && p->Column == column) StartBlink(*p);
}

}  // namespace velmar
