// Pieces on a bare sprite engine: snapping, joining, group carry, hints,
// flashing, sparkles and drifting pieces.
#include <cmath>
#include <gtest/gtest.h>

#include "core/Directions.h"
#include "core/InputState.h"
#include "core/PlayState.h"
#include "core/PuzzleState.h"
#include "display/ImageList.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"

namespace velmar {
namespace {

// The margins are a third of each cell side, 30 and 20, so a piece image is 90+60 by 60+40, that
// is 150 x 100.
constexpr int kCellW = 90, kCellH = 60;

// Members are destroyed in reverse order, so the engine goes before the table its sprites leave.
// The context is declared after the four members it refers to, so it binds to objects already
// built.
struct Table {
    InputState input;
    PuzzleState puzzle;
    PlayState play;
    PlayTable table;  // outlives the engine: its sprites leave it as they go
    TSpriteEngine engine;
    PlayContext context{input, puzzle, play, table};

    // A 3x3 grid. With SnapDistance 8, the cases below snap at an offset of 7 and not at 8.
    Table() {
        puzzle.GridN = 3;
        puzzle.CellWidth = kCellW;
        puzzle.CellHeight = kCellH;
        puzzle.MarginX = kCellW / 3;
        puzzle.MarginY = kCellH / 3;
        puzzle.SnapDistance = 8;
    }
    // Each piece is created with new and handed to the engine; the test keeps only a reference and
    // never deletes it. ++TopZ stacks each new piece above every earlier one.
    PieceSprite& Piece(int row, int column, double x, double y, uint8_t rotation = 0) {
        auto* p = new PieceSprite(&engine, context);
        p->Row = row;
        p->Column = column;
        p->X = x;
        p->Y = y;
        p->Width = kCellW + 2 * puzzle.MarginX;
        p->Height = kCellH + 2 * puzzle.MarginY;
        p->Rotation = rotation;
        p->SetZ(++puzzle.TopZ);
        return *p;
    }
    void PointAt(double x, double y) {
        input.MouseX = static_cast<int>(x);
        input.MouseY = static_cast<int>(y);
    }
    // One frame's two move passes.
    void Frame(int elapsed = 16) {
        // SnapMoved is cleared so a snap reported by one frame cannot carry into the next. The
        // second MoveAll pass adds no time. FreeMarked then removes sprites marked during those
        // passes.
        play.SnapMoved = false;
        engine.MoveAll(elapsed);
        engine.MoveAll(0);
        engine.FreeMarked();
    }
    const JoinFlagSet& Flags(int row, int column) const { return puzzle.JoinFlags[row][column]; }
};

struct SnapCase {
    const char* name;
    int row, column;  // the stationary neighbour's cell; the carried piece is (2, 2)
    int offX, offY;   // how far the carried piece is held off its exact place
    uint8_t targetRotation;
    uint8_t carriedRotation;
    bool snaps;
};

class Snapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snapping, SnapsOnlyWithinTheDistanceToAnUprightNeighbour) {
    const SnapCase c = GetParam();
    Table t;
    const double nx = 300, ny = 200;
    PieceSprite& neighbour = t.Piece(c.row, c.column, nx, ny, c.targetRotation);
    // The carried piece's exact place beside the neighbour.
    const double exactX = nx - (c.column - 2) * kCellW, exactY = ny - (c.row - 2) * kCellH;
    PieceSprite& carried = t.Piece(2, 2, 0, 0, c.carriedRotation);
    t.PointAt(exactX + c.offX, exactY + c.offY);
    // After the piece is picked up, X, Y and the grab point are zeroed. The carried piece's
    // top-left then follows the pointer exactly: unsnapped, it sits at exact + off.
    carried.ToggleHeld();  // grabbed at its top-left corner
    carried.X = carried.Y = 0;
    carried.GrabX = carried.GrabY = 0;
    t.Frame();

    if (c.snaps) {
        EXPECT_EQ(carried.X, exactX);
        EXPECT_EQ(carried.Y, exactY);
        // SnapDX and SnapDY hold how far the snap moved the piece. For RightNear the pointer is 3
        // right and 2 up, the piece lands on exactX, and SnapDX = 3, SnapDY = -2.
        EXPECT_EQ(t.play.SnapDX, c.offX);
        EXPECT_EQ(t.play.SnapDY, c.offY);
    } else {
        EXPECT_EQ(carried.X, exactX + c.offX);
        EXPECT_EQ(carried.Y, exactY + c.offY);
    }
    // Put down where it is shown: joined exactly when it lay in place.
    carried.ToggleHeld();
    // A piece that did not snap still joins when it was held at offset (0, 0). This is why
    // TargetTurnedExactStillJoins expects a join with snaps false.
    const bool joined = c.snaps || (c.offX == 0 && c.offY == 0);
    const auto& own = t.Flags(2, 2);
    const auto& other = t.Flags(c.row, c.column);
    // The neighbour's cell picks which pair of flags to check; the last branch covers row 1,
    // above.
    if (c.column == 3) {
        EXPECT_EQ(own.JoinedRight, joined);
        EXPECT_EQ(other.JoinedLeft, joined);
    } else if (c.column == 1) {
        EXPECT_EQ(own.JoinedLeft, joined);
        EXPECT_EQ(other.JoinedRight, joined);
    } else if (c.row == 3) {
        EXPECT_EQ(own.JoinedBelow, joined);
        EXPECT_EQ(other.JoinedAbove, joined);
    } else {
        EXPECT_EQ(own.JoinedAbove, joined);
        EXPECT_EQ(other.JoinedBelow, joined);
    }
    EXPECT_FALSE(neighbour.Held);
}

// BelowFarAcross fails on its 9 across, even though it is only 1 down. CarriedTurned still snaps
// with the carried piece turned three times. In these cases only the neighbour's turn blocks a
// snap.
INSTANTIATE_TEST_SUITE_P(Relations, Snapping,
                         ::testing::Values(SnapCase{"RightNear", 2, 3, 3, -2, 0, 0, true},
                                           SnapCase{"LeftNear", 2, 1, -7, 7, 0, 0, true},
                                           SnapCase{"BelowNear", 3, 2, 5, 0, 0, 0, true},
                                           SnapCase{"AboveNear", 1, 2, 0, -7, 0, 0, true},
                                           SnapCase{"RightAtDistance", 2, 3, 8, 0, 0, 0, false},
                                           SnapCase{"AboveAtDistance", 1, 2, 0, -8, 0, 0, false},
                                           SnapCase{"BelowFarAcross", 3, 2, 9, 1, 0, 0, false},
                                           SnapCase{"TargetTurned", 2, 3, 3, 0, 1, 0, false},
                                           SnapCase{"TargetTurnedExactStillJoins", 2, 3, 0, 0, 2, 0, false},
                                           SnapCase{"CarriedTurned", 2, 1, 2, 2, 0, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PieceGroup, A2x2BlockIsCarriedRigidlyAndRaised) {
    Table t;
    PieceSprite& other = t.Piece(3, 3, 500, 400);
    PieceSprite& a = t.Piece(1, 1, 100, 100);
    PieceSprite& b = t.Piece(1, 2, 100 + kCellW, 100);
    PieceSprite& c = t.Piece(2, 1, 100, 100 + kCellH);
    PieceSprite& d = t.Piece(2, 2, 100 + kCellW, 100 + kCellH);
    // Lay the block down piece by piece: each put-down joins what lies exactly beside it.
    for (PieceSprite* p : {&a, &b, &c, &d}) {
        p->ToggleHeld();
        p->ToggleHeld();
    }
    EXPECT_TRUE(t.Flags(1, 1).JoinedRight && t.Flags(1, 1).JoinedBelow && t.Flags(2, 2).JoinedLeft &&
                t.Flags(2, 2).JoinedAbove);
    // The other piece is raised above the block, so the block must be raised past it when it is
    // grabbed.
    other.SetZ(++t.puzzle.TopZ);

    // The pointer is 20, 30 from a's corner. c is the piece picked up, yet its whole joined group
    // is held.
    t.PointAt(120, 130);
    c.ToggleHeld();
    for (PieceSprite* p : {&a, &b, &c, &d}) {
        EXPECT_TRUE(p->Held);
        EXPECT_GT(p->Z(), other.Z());
    }
    EXPECT_FALSE(other.Held);
    // The group keeps its offset from the pointer: a goes to (420-20, 37-30) = (400, 7), and the
    // rest keep their cell spacing.
    t.PointAt(420, 37);
    t.Frame();
    EXPECT_EQ(a.X, 400);
    EXPECT_EQ(a.Y, 7);
    EXPECT_EQ(d.X - a.X, kCellW);
    EXPECT_EQ(d.Y - a.Y, kCellH);
    EXPECT_EQ(b.X - a.X, kCellW);
    EXPECT_EQ(c.Y - a.Y, kCellH);
    // Putting down any member of the group puts down all of it.
    a.ToggleHeld();
    for (PieceSprite* p : {&a, &b, &c, &d}) EXPECT_FALSE(p->Held);
    EXPECT_EQ(other.X, 500);
}

struct HintCase {
    const char* name;
    int pointX, pointY;  // relative to the piece image's top-left corner
    uint8_t rotation;
    int blinkRow, blinkColumn;  // 0: nothing flashes
};

class Hint : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hint, FlashesThePieceBesideTheSideUnderThePointer) {
    const HintCase c = GetParam();
    Table t;
    // The array is indexed 1..3 so cells are addressed directly, and index 0 is unused. The 200 x
    // 150 spacing is wider than a 150 x 100 image, so no two images overlap.
    PieceSprite* cells[4][4] = {};
    for (int r = 1; r <= 3; ++r)
        for (int col = 1; col <= 3; ++col) cells[r][col] = &t.Piece(r, col, 200.0 * col, 150.0 * r);
    PieceSprite& piece = *cells[2][2];
    piece.Rotation = c.rotation;
    t.PointAt(piece.X + c.pointX, piece.Y + c.pointY);
    // The side under the pointer turns with the piece. Turned once, the right triangle flashes the
    // piece above and the top triangle flashes the left one; turned twice, the top flashes the
    // piece below. OnADiagonal's point (15, 10) lies on the corner-to-centre line y = x·100/150,
    // so nothing flashes.
    ShowNeighbour(piece);
    for (int r = 1; r <= 3; ++r)
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(cells[r][col]->Blinking, r == c.blinkRow && col == c.blinkColumn) << r << "," << col;
}

// The image is 150 x 100 (cell 90 x 60 with margins 30 and 20); centre (75, 50).
INSTANTIATE_TEST_SUITE_P(
    Triangles, Hint,
    ::testing::Values(HintCase{"TopUpright", 75, 10, 0, 1, 2}, HintCase{"RightUpright", 140, 50, 0, 2, 3},
                      HintCase{"BottomUpright", 75, 95, 0, 3, 2}, HintCase{"LeftUpright", 5, 50, 0, 2, 1},
                      HintCase{"RightTurnedOnce", 140, 50, 1, 1, 2}, HintCase{"TopTurnedOnce", 75, 10, 1, 2, 1},
                      HintCase{"TopTurnedTwice", 75, 10, 2, 3, 2}, HintCase{"BottomTurnedThrice", 75, 95, 3, 2, 1},
                      HintCase{"OnADiagonal", 15, 10, 0, 0, 0}, HintCase{"OffTheImage", 160, 50, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The top side of corner cell (1, 1) faces row 0, which is outside the grid, so nothing flashes.
// The piece to its right is not the one pointed at.
TEST(Hint, NothingFlashesBeyondTheBorder) {
    Table t;
    PieceSprite& corner = t.Piece(1, 1, 100, 100);
    PieceSprite& right = t.Piece(1, 2, 400, 300);
    t.PointAt(corner.X + 75, corner.Y + 10);
    ShowNeighbour(corner);
    EXPECT_FALSE(right.Blinking);
    EXPECT_FALSE(corner.Blinking);
}

// Ten 50 ms frames reach 500 ms. A second StartBlink leaves BlinkMs where it is. At 1000 ms the
// piece still flashes, and one more ms ends it, returning to a single frame 0 that stays after a
// further 300 ms.
TEST(Blink, LastsJustOverASecondAndIsNotRestarted) {
    Table t;
    PieceSprite& p = t.Piece(1, 1, 0, 0);
    StartBlink(p);
    EXPECT_EQ(p.FrameCount, 2);
    for (int i = 0; i < 10; ++i) t.Frame(50);
    StartBlink(p);  // already flashing: goes on from 500 ms
    EXPECT_EQ(p.BlinkMs, 500);
    for (int i = 0; i < 10; ++i) t.Frame(50);
    EXPECT_EQ(p.BlinkMs, 1000);
    EXPECT_TRUE(p.Blinking);
    t.Frame(1);
    EXPECT_FALSE(p.Blinking);
    EXPECT_EQ(p.FrameCount, 1);
    EXPECT_EQ(p.CurrentFrame(), 0);
    t.Frame(300);
    EXPECT_EQ(p.CurrentFrame(), 0);
}

// At 0.04 frames per ms, 450 ms reaches exactly frame 18 and the sparkle lives. 451 ms passes 18,
// and the sparkle is marked even though FrameLoop is set.
TEST(Sparkle, LivesForFrames0To18) {
    PlayTable table;
    TSpriteEngine engine;
    auto* alive = new Sparkle(&engine, table);
    auto* gone = new Sparkle(&engine, table);
    for (Sparkle* s : {alive, gone}) {
        s->FrameCount = 30;
        s->FrameSpeed = 0.04;
        s->FrameLoop = true;
    }
    alive->Advance(450);
    gone->Advance(451);
    EXPECT_FALSE(alive->PendingFree());
    EXPECT_TRUE(gone->PendingFree());
}

TEST(Drifting, TurnsAtTheEdgesByQuarterTurns) {
    TSpriteEngine engine;
    struct Case {
        double x, y;
        int heading, expected;
    };
    // Headings are in 256ths of a turn. Each turn in these cases adds or subtracts 64, a quarter,
    // modulo 256: 250 + 64 = 314 gives 58, and 10 - 64 wraps to 202. Heading 128 at the left edge
    // stays 128.
    for (const Case c :
         {Case{-101, 300, 100, 36}, Case{-101, 300, 150, 214}, Case{801, 300, 30, 94}, Case{801, 300, 200, 136},
          Case{300, -101, 10, 202}, Case{300, 601, 190, 126}, Case{300, 601, 250, 58}, Case{-101, 300, 128, 128}}) {
        auto* p = new MenuPieceSprite(&engine, c.heading, 0);
        p->X = c.x;
        p->Y = c.y;
        p->Advance(10);
        EXPECT_EQ(p->Heading, c.expected) << c.heading << " at " << c.x << "," << c.y;
    }
    // Heading 64 has cosine 0 and sine 1. Over 500 ms at 100 px/s the piece moves 50 px with Y
    // decreasing, so up is negative Y, and X does not change.
    auto* moving = new MenuPieceSprite(&engine, 64, 100);  // straight up at 100 px/s
    moving->Advance(500);
    EXPECT_NEAR(moving->X, 0, 1e-9);
    EXPECT_NEAR(moving->Y, -50, 1e-9);
}

TEST(Directions, CosineAndSineTable) {
    const Cos256Table table;
    // 287 and -20 check that angles outside 0..255 wrap around. The sine is held to a looser
    // tolerance than the cosine.
    for (int a : {0, 13, 64, 100, 200, 255, 256 + 31, -20}) {
        EXPECT_NEAR(table.Cos256(a), std::cos(2 * M_PI * a / 256), 1e-15) << a;
        EXPECT_NEAR(table.Sin256(a), std::sin(2 * M_PI * a / 256), 1e-12) << a;
    }
}

}  // namespace
}  // namespace velmar
