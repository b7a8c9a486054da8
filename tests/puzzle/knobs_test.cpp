/*
 * Checks the puzzle geometry. SetGridValues derives grid, cell, margin and snap sizes from a
 * picture size and grid code, and PictureFitsGrid refuses grids whose cells are too small.
 * GenerateKnobs fills a piece's right and bottom EdgeShape from GameRandom, and DrawPieceOutline
 * draws the piece's outline onto a Bitmap. Grid values must be set before knobs are generated, and
 * pieces are generated row by row, so the pieces above and to the left already have edges.
 */
#include "puzzle/Knobs.h"

#include <gtest/gtest.h>
#include <set>

namespace velmar {
namespace {

// In every row here gridN is code+2, cells are the picture divided by gridN, margins a third of a
// cell, the piece bitmap a cell plus two margins, and snap 10-code. For 640×480 code 2 that gives
// 640/4=160, 480/4=120, 53, 40, 266 and 200.
struct GridCase {
    int pw, ph, code;
    int gridN, cellWidth, cellHeight, marginX, marginY, snap, pieceWidth, pieceHeight, inset;
};

class PuzzleGridValues : public ::testing::TestWithParam<GridCase> {};

TEST_P(PuzzleGridValues, FollowThePictureAndTheGridSize) {
    const GridCase g = GetParam();
    PuzzleState s;
    SetGridValues(s, g.pw, g.ph, g.code);
    EXPECT_EQ(s.GridN, g.gridN);
    EXPECT_EQ(s.CellWidth, g.cellWidth);
    EXPECT_EQ(s.CellHeight, g.cellHeight);
    EXPECT_EQ(s.MarginX, g.marginX);
    EXPECT_EQ(s.MarginY, g.marginY);
    EXPECT_EQ(s.SnapDistance, g.snap);
    EXPECT_EQ(PieceBitmapWidth(s), g.pieceWidth);
    EXPECT_EQ(PieceBitmapHeight(s), g.pieceHeight);
    EXPECT_EQ(StartingInset(g.code), g.inset);
}

// The 643×481 row matches 640×480 because the divisions drop remainders.
INSTANTIATE_TEST_SUITE_P(Pictures, PuzzleGridValues,
                         ::testing::Values(GridCase{640, 480, 2, 4, 160, 120, 53, 40, 8, 266, 200, 2},
                                           GridCase{640, 480, 1, 3, 213, 160, 71, 53, 9, 355, 266, 2},
                                           GridCase{640, 480, 3, 5, 128, 96, 42, 32, 7, 212, 160, 2},
                                           GridCase{640, 480, 4, 6, 106, 80, 35, 26, 6, 176, 132, 1},
                                           GridCase{640, 480, 6, 8, 80, 60, 26, 20, 4, 132, 100, 1},
                                           GridCase{480, 640, 5, 7, 68, 91, 22, 30, 5, 112, 151, 1},
                                           GridCase{643, 481, 2, 4, 160, 120, 53, 40, 8, 266, 200, 2}));

// 72/3=24 is the smallest cell that fits and 71/3=23 fails on either side. Code 6 needs 192/8=24.
// Codes 0 and 7 are refused, and CheckPictureFitsGrid throws for both kinds of refusal.
TEST(PuzzleGridValues, PicturesWithCellsUnder24PixelsAreRefused) {
    EXPECT_TRUE(PictureFitsGrid(72, 72, 1));
    EXPECT_FALSE(PictureFitsGrid(71, 500, 1));
    EXPECT_FALSE(PictureFitsGrid(500, 71, 1));
    EXPECT_TRUE(PictureFitsGrid(192, 192, 6));
    EXPECT_FALSE(PictureFitsGrid(191, 192, 6));
    EXPECT_FALSE(PictureFitsGrid(0, 0, 1));
    EXPECT_FALSE(PictureFitsGrid(640, 480, 0));
    EXPECT_FALSE(PictureFitsGrid(640, 480, 7));
    EXPECT_NO_THROW(CheckPictureFitsGrid(640, 480, 6));
    EXPECT_THROW(CheckPictureFitsGrid(100, 100, 6), std::runtime_error);
    EXPECT_THROW(CheckPictureFitsGrid(640, 480, 9), std::runtime_error);
}

PuzzleState Grid(int pw, int ph, int code) {
    PuzzleState s;
    SetGridValues(s, pw, ph, code);
    return s;
}

TEST(PuzzleKnobs, DrawTenValuesInTheGameOrder) {
    // Piece (1, 1) has no neighbours to follow: its shapes are the raw draws.
    const PuzzleState grid = Grid(640, 480, 2);
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        // A fresh copy per seed, so no edge from an earlier seed acts as a neighbour.
        PuzzleState s = grid;
        GameRandom random(seed);
        GenerateKnobs(s, 1, 1, random);
        GameRandom replay(seed);
        const EdgeShape& right = s.Edges(1, 1).RightEdge;
        const EdgeShape& bottom = s.Edges(1, 1).BottomEdge;
        // Replays the draws in order: width from 7*53/10=37 to 52, height from 30 to 69, neck,
        // centre, then the outward flag.
        const int kw = replay.Random(53 - 37) + 37;
        const int kh = replay.Random(120 / 3) + 120 / 4;
        const int nw = replay.Random(kh / 4) + kh / 2;
        const int kc = replay.Random(120 - kh - nw - 40) + kh / 2 + nw / 2;
        const int out = replay.Random(2);
        EXPECT_EQ(right.KnobWidth, kw);
        EXPECT_EQ(right.KnobHeight, kh);
        EXPECT_EQ(right.NeckWidth, nw);
        EXPECT_EQ(right.Outward, out);
        // An empty band sends the centre to 80, which is both (120/3)*2 and 120-120/3. Height 69
        // with neck 50 gives 120-69-50-40=-39, so the fallback applies.
        const bool inBand = 120 - kh - nw - 40 >= 0 && kc >= nw / 2 && kc <= 120 - nw / 2;
        EXPECT_EQ(right.KnobCentre, inBand ? kc : 80);

        // Bottom knob: height from 7*40/10=28 to 39, width from 7*height/10, then neck, centre and
        // flag.
        const int bh = replay.Random(40 - 28) + 28;
        const int bw = replay.Random(2 * (bh - 7 * bh / 10)) + 7 * bh / 10;
        const int bn = replay.Random(bw / 4) + bw / 2;
        const int bc = replay.Random(160 - bw - bn) + bw / 2 + bn / 2;  // always in band at this size
        const int bo = replay.Random(2);
        EXPECT_EQ(bottom.KnobHeight, bh);
        EXPECT_EQ(bottom.KnobWidth, bw);
        EXPECT_EQ(bottom.NeckWidth, bn);
        EXPECT_EQ(bottom.KnobCentre, bc);
        EXPECT_EQ(bottom.Outward, bo);
        // Equal seeds afterwards show that exactly ten values were drawn.
        EXPECT_EQ(random.SeedValue(), replay.SeedValue()) << "exactly ten draws";
    }
}

TEST(PuzzleKnobs, StayWithinTheirRangesAndCoverThem) {
    struct Case {
        int pw, ph, code;
    };
    // One GameRandom runs through all 40 rounds, so each round sees new draws.
    for (Case c : {Case{640, 480, 2}, Case{90, 90, 1}, Case{200, 640, 6}, Case{1000, 300, 4}}) {
        const PuzzleState grid = Grid(c.pw, c.ph, c.code);
        const int mx = grid.MarginX, my = grid.MarginY, cw = grid.CellWidth, ch = grid.CellHeight;
        std::set<int> rightWidths, bottomHeights, outward;
        GameRandom random(c.pw * 7 + c.code);
        for (int round = 0; round < 40; ++round) {
            PuzzleState s = grid;
            for (int r = 1; r <= s.GridN; ++r)
                for (int col = 1; col <= s.GridN; ++col) {
                    GenerateKnobs(s, r, col, random);
                    const EdgeShape& R = s.Edges(r, col).RightEdge;
                    const EdgeShape& B = s.Edges(r, col).BottomEdge;
                    ASSERT_GE(R.KnobWidth, 7 * mx / 10);
                    ASSERT_LE(R.KnobWidth, mx - 1);
                    ASSERT_GE(R.KnobHeight, ch / 4);
                    ASSERT_LT(R.KnobHeight, ch / 4 + ch / 3);
                    ASSERT_GE(R.NeckWidth, 2);
                    // In the band along the edge, or at a fixed fallback place.
                    const bool rightInBand = R.KnobCentre >= R.NeckWidth / 2 && R.KnobCentre <= ch - R.NeckWidth / 2;
                    ASSERT_TRUE(rightInBand || R.KnobCentre == (ch / 3) * 2 || R.KnobCentre == ch - ch / 3);
                    ASSERT_GE(B.KnobHeight, 7 * my / 10);
                    ASSERT_LE(B.KnobHeight, my - 1);
                    ASSERT_GE(B.KnobWidth, 7 * B.KnobHeight / 10);
                    ASSERT_LT(B.KnobWidth, 7 * B.KnobHeight / 10 + 2 * (B.KnobHeight - 7 * B.KnobHeight / 10));
                    const bool bottomInBand = B.KnobCentre >= B.NeckWidth / 2 && B.KnobCentre <= cw - B.NeckWidth / 2;
                    ASSERT_TRUE(bottomInBand || B.KnobCentre == (cw / 3) * 2 || B.KnobCentre == cw - cw / 3);
                    rightWidths.insert(R.KnobWidth);
                    bottomHeights.insert(B.KnobHeight);
                    outward.insert(R.Outward);
                    outward.insert(B.Outward);
                }
        }
        // Every width in range must appear, so the range is covered and not only respected.
        EXPECT_EQ(static_cast<int>(rightWidths.size()), mx - 7 * mx / 10) << c.pw;
        EXPECT_EQ(static_cast<int>(bottomHeights.size()), my - 7 * my / 10) << c.pw;
        EXPECT_EQ(outward.size(), 2u);
    }
}

TEST(PuzzleKnobs, RightKnobWidthFollowsTheMargin) {
    // Regenerating the same piece overwrites its edges; with margin 10 the widths must be exactly
    // 7 to 9.
    PuzzleState s = Grid(90, 90, 1);  // cells of 30, margins of 10
    ASSERT_EQ(s.MarginX, 10);
    std::set<int> widths;
    GameRandom random(3);
    for (int i = 0; i < 200; ++i) {
        GenerateKnobs(s, 1, 1, random);
        widths.insert(s.Edges(1, 1).RightEdge.KnobWidth);
    }
    EXPECT_EQ(widths, (std::set<int>{7, 8, 9}));
}

// The rules that keep a knob clear of the knobs of the pieces above and to
// the left, checked as implications over many seeds.
TEST(PuzzleKnobs, MoveAwayFromNeighbouringKnobs) {
    const PuzzleState grid = Grid(640, 480, 2);
    const int ch = grid.CellHeight, cw = grid.CellWidth;
    int aboveRule = 0, leftRule = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        PuzzleState s = grid;
        s.Edges(1, 2).BottomEdge = {30, 30, 16, 120, 1};  // above, knob right of the middle, pointing down
        s.Edges(2, 1).RightEdge = {40, 40, 20, 90, 1};    // left, knob low on the edge, pointing right
        GameRandom random(seed);
        GenerateKnobs(s, 2, 2, random);
        const EdgeShape& R = s.Edges(2, 2).RightEdge;
        const EdgeShape& B = s.Edges(2, 2).BottomEdge;
        // An inward right edge must sit at ch-ch/3=80, and an inward bottom edge at cw-cw/3=107.
        if (R.Outward == 0) {
            ++aboveRule;
            EXPECT_EQ(R.KnobCentre, ch - ch / 3) << seed;
        }
        if (B.Outward == 0) {
            ++leftRule;
            EXPECT_EQ(B.KnobCentre, cw - cw / 3) << seed;
        }
    }
    // Each rule must fire on more than 100 of the 400 seeds, so the implications are really
    // exercised.
    EXPECT_GT(aboveRule, 100);
    EXPECT_GT(leftRule, 100);
}

// Outline pixels of a piece bitmap drawn on white.
Bitmap Outline(const PuzzleState& s, int r, int c, int inset, KnobDirections directions = KnobDirections::AsGenerated) {
    Bitmap b(PieceBitmapWidth(s), PieceBitmapHeight(s), 0xFFFFFF);
    DrawPieceOutline(s, r, c, b, inset, directions);
    return b;
}

TEST(PuzzleOutline, IsStraightAlongThePuzzlesBorder) {
    // In piece bitmap coordinates the cell spans left..right and top..bottom, offset by the
    // margins.
    PuzzleState s = Grid(640, 480, 1);
    GameRandom random(11);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) GenerateKnobs(s, r, c, random);
    const int left = s.MarginX, top = s.MarginY, right = s.MarginX + s.CellWidth, bottom = s.MarginY + s.CellHeight;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            const Bitmap b = Outline(s, r, c, 2);
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x) {
                    if (b.Pixel(x, y) != OutlineRgb) continue;
                    // Border pieces may draw nothing beyond the cell's line on a border side,
                    // though the line itself is allowed.
                    if (r == 1) {
                        ASSERT_GE(y, top);
                    }
                    if (r == 3) {
                        ASSERT_LE(y, bottom);
                    }
                    if (c == 1) {
                        ASSERT_GE(x, left);
                    }
                    if (c == 3) {
                        ASSERT_LE(x, right);
                    }
                }
            // The top of row 1 and the right of column 3 must be unbroken from the corner, the far
            // end excluded.
            if (r == 1) {
                for (int x = left; x < right; ++x) ASSERT_EQ(b.Pixel(x, top), OutlineRgb);
            }
            if (c == 3) {
                for (int y = top; y < bottom; ++y) ASSERT_EQ(b.Pixel(right, y), OutlineRgb);
            }
        }
}

TEST(PuzzleOutline, DrawsKnobsOutwardAndHolesInward) {
    PuzzleState s = Grid(640, 480, 2);
    // These are piece (2,2)'s own right and bottom edges and the neighbouring edges above and to
    // its left. As the checks below read them, the fields are width, height, neck, centre and
    // outward.
    s.Edges(2, 2).RightEdge = {40, 50, 26, 60, 1};
    s.Edges(2, 2).BottomEdge = {36, 30, 20, 80, 0};
    s.Edges(1, 2).BottomEdge = {36, 30, 20, 70, 1};  // comes down into the piece
    s.Edges(2, 1).RightEdge = {40, 50, 26, 60, 0};   // the piece's knob points left
    const Bitmap b = Outline(s, 2, 2, 2);
    const int right = s.MarginX + s.CellWidth, bottom = s.MarginY + s.CellHeight;
    // Right knob: the ellipse reaches 40 pixels beyond the edge at the knob's centre row.
    EXPECT_EQ(b.Pixel(right + 39, s.MarginY + 60), OutlineRgb);
    // Bottom hole: its ellipse reaches 30 pixels up into the cell.
    EXPECT_EQ(b.Pixel(s.MarginX + 80, bottom - 30), OutlineRgb);
    // Top: the hole of the knob from above reaches 30 down.
    EXPECT_EQ(b.Pixel(s.MarginX + 70, s.MarginY + 29), OutlineRgb);
    // Left: the knob points out of the piece, 40 to the left.
    EXPECT_EQ(b.Pixel(s.MarginX - 40, s.MarginY + 60), OutlineRgb);

    // Rebuilt, every inner knob points right or down whatever Outward says.
    const Bitmap rebuilt = Outline(s, 2, 2, 2, KnobDirections::AllOutward);
    // With AllOutward the bottom knob reaches bottom+29 although Outward is 0. The left
    // neighbour's knob comes 40 into the piece, and the left margin stays clear on that row.
    EXPECT_EQ(rebuilt.Pixel(s.MarginX + 80, bottom + 29), OutlineRgb);
    EXPECT_EQ(rebuilt.Pixel(s.MarginX + 39, s.MarginY + 60), OutlineRgb);
    for (int x = 0; x < s.MarginX; ++x) EXPECT_NE(rebuilt.Pixel(x, s.MarginY + 60), OutlineRgb) << x;
}

// The outline of one fixed shape, pixel for pixel: any change to how lines
// and arcs are laid down shows here. '#' is outline, '.' is not.
TEST(PuzzleOutline, MatchesTheReferenceDrawingOfAKnob) {
    // The cell's right line is column 8+24=32; the knob is 7 wide, 10 tall, with neck 5 and centre
    // 12, pointing out.
    PuzzleState s = Grid(72, 72, 1);  // cells of 24, margins of 8
    s.Edges(1, 1).RightEdge = {7, 10, 5, 12, 1};
    const Bitmap b = Outline(s, 1, 1, 2);
    // The neck opens the edge line on rows 19..21; the ellipse spans rows
    // 15..24 and columns 32..38.
    const char* expected[] = {
        "#.......",  // y = 14 .. 29, x = 32 .. 39
        "#.###...", "##...#..", "#.....#.", "##....#.", "......#.", "......#.", "......#.", "###...#.",
        "##...#..", "#.###...", "#.......", "#.......", "#.......", "#.......", "#.......",
    };
    // Both sides are built as text, so a mismatch prints as two readable pictures.
    std::string drawn, wanted;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) drawn += b.Pixel(32 + x, 14 + y) == OutlineRgb ? '#' : '.';
        drawn += '\n';
        wanted += std::string(expected[y]) + '\n';
    }
    EXPECT_EQ(drawn, wanted);
}

}  // namespace
}  // namespace velmar
