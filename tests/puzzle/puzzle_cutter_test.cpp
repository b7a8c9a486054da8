/*
 * Checks the puzzle cutter from its preview sizing and framed picture through the board slots and
 * their shuffle to whole cuts. The cuts must take random draws in a fixed order, give each piece
 * its cell, height, scatter and turns, and close every outline. Neighbours must meet edge to edge,
 * and a rebuild must redraw stored shapes from a saved state. Many checks replay a second
 * GameRandom from the same seed to predict each draw, so they hold only while the cutter's draw
 * order stays exactly as it is.
 */
#include "puzzle/PuzzleCutter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

// Picture size pw x ph and the preview size tw x th that PreviewSizeFor must give for it.
struct PreviewCase {
    int pw, ph, tw, th;
};

TEST(PuzzlePreview, FitsTwoHundredByOneHundredEightyAndKeepsTheProportions) {
    // The preview scales by the tighter of 200/width and 180/height: 640x480 takes 0.3125 and
    // gives 200x150, and 100x90 is scaled up by 2 to 200x180.
    for (PreviewCase c :
         {PreviewCase{640, 480, 200, 150}, PreviewCase{480, 640, 135, 180}, PreviewCase{200, 200, 180, 180},
          PreviewCase{1000, 100, 200, 20}, PreviewCase{2560, 1600, 200, 125}, PreviewCase{100, 90, 200, 180}}) {
        const PreviewSize size = PreviewSizeFor(c.pw, c.ph);
        EXPECT_EQ(size.width, c.tw) << c.pw << "x" << c.ph;
        EXPECT_EQ(size.height, c.th) << c.pw << "x" << c.ph;
    }
    const Bitmap preview = MakePreview(test::GradientPicture(480, 640));
    // MakePreview adds a one-pixel frame on every side, so the 135x180 preview of a 480x640
    // picture becomes 137x182.
    EXPECT_EQ(preview.Width(), 137);
    EXPECT_EQ(preview.Height(), 182);
    EXPECT_EQ(preview.Pixel(0, 0), FrameRgb);
    EXPECT_EQ(preview.Pixel(136, 181), FrameRgb);
    EXPECT_EQ(preview.Pixel(136, 90), FrameRgb);
    EXPECT_NE(preview.Pixel(1, 1), 0u);  // the picture reaches the frame
    EXPECT_NE(preview.Pixel(135, 180), 0u);
}

TEST(PuzzlePreview, FullPictureSitsInsideAOnePixelFrame) {
    const PictureData picture = test::GradientPicture(50, 30);
    const Bitmap framed = MakeFramedPicture(picture);
    ASSERT_EQ(framed.Width(), 52);
    ASSERT_EQ(framed.Height(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 52; ++x) {
            const bool frame = x == 0 || y == 0 || x == 51 || y == 31;
            // Inside the frame each pixel is the picture's, shifted by one in both axes.
            ASSERT_EQ(framed.Pixel(x, y), frame ? FrameRgb : picture.At(x - 1, y - 1)) << x << "," << y;
        }
}

TEST(PuzzleSlots, SpreadOverTheLowerBoardWithTheLastRowLifted) {
    PuzzleState s;
    // Code 2 gives a 4x4 grid, so 16 slots.
    SetGridValues(s, 640, 480, 2);
    const SlotGrid slots = MakeSlotGrid(s);
    ASSERT_EQ(slots.size(), 16u);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            const SlotPosition slot = slots[(r - 1) * 4 + (c - 1)];
            EXPECT_EQ(slot.x, (c - 1) * 177);
            // Slots lie 177 pixels apart across and 67 down; in the last row the third and fourth
            // slots are raised to 171 while the first two stay at 201.
            EXPECT_EQ(slot.y, r == 4 ? (c > 2 ? 171 : 201) : (r - 1) * 67);
        }
}

TEST(PuzzleSlots, ShufflePartnersComeOnlyFromTheFirstRowsAndColumns) {
    // n runs over every grid size, from 3x3 (code 1) to 8x8 (code 6).
    for (int n = 3; n <= 8; ++n) {
        SlotGrid numbered(static_cast<size_t>(n) * n);
        for (int i = 0; i < n * n; ++i) numbered[i] = {i, 0};
        std::set<int> partners;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            SlotGrid slots = numbered;
            GameRandom random(seed);
            ShuffleSlots(slots, n, random);
            // Replaying the same draws: the partner of each exchange.
            GameRandom replay(seed);
            SlotGrid expected = numbered;
            for (int i = 0; i < n * n; ++i) {
                // Each exchange draws a row and a column as Random(n - 1) + 1, which must stay
                // below n, so a partner never comes from the last row or column.
                const int pr = replay.Random(n - 1) + 1;
                const int pc = replay.Random(n - 1) + 1;
                ASSERT_LT(pr, n);
                ASSERT_LT(pc, n);
                partners.insert((pr - 1) * n + (pc - 1));
                // Slot i is swapped with its partner for i going up from 0, which is the walk
                // ShuffleSlots must make for the two grids to agree.
                std::swap(expected[i], expected[(pr - 1) * n + (pc - 1)]);
            }
            for (int i = 0; i < n * n; ++i) ASSERT_EQ(slots[i].x, expected[i].x);
            // Equal seed values show the shuffle took exactly 2 * n * n draws.
            EXPECT_EQ(random.SeedValue(), replay.SeedValue());
        }
        // Across 30 seeds every one of the (n - 1) * (n - 1) possible partners must turn up, four
        // of them for n = 3.
        EXPECT_EQ(partners.size(), static_cast<size_t>((n - 1) * (n - 1))) << n;
    }
}

TEST(PuzzleSlots, AThreeByThreeShuffleDrawsPartnersFromFourSlots) {
    SlotGrid slots(9);
    for (int i = 0; i < 9; ++i) slots[i] = {i, 0};
    GameRandom random(5);
    ShuffleSlots(slots, 3, random);
    std::multiset<int> all;
    for (const SlotPosition& slot : slots) all.insert(slot.x);
    // Exchanges only permute the slots, so each of the nine values is still there exactly once.
    EXPECT_EQ(all, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// The number of draws a generator has made since `seed`, found by stepping
// a second one until the two agree.
int DrawsSince(uint32_t seed, const GameRandom& random, int limit = 100000) {
    GameRandom probe(seed);
    // This counts on every Random call moving the generator one step whatever its range; -1 means
    // no match within limit draws.
    for (int n = 0; n <= limit; ++n) {
        if (probe.SeedValue() == random.SeedValue()) return n;
        probe.Random(2);
    }
    return -1;
}

TEST(PuzzleCut, DrawsEveryRandomValueInTheBuildsOrder) {
    for (int code : {1, 2, 6}) {
        for (bool rotate : {false, true}) {
            const uint32_t seed = 1234u + code;
            PuzzleState state;
            GameRandom random(seed);
            const PuzzleCut cut =
                CutPuzzle(test::GradientPicture(640, 480), code, rotate, CutMode::Build, state, random);
            const int n = code + 2;
            int knobDraws = 0;
            for (const PieceCut& p : cut.pieces) knobDraws += 10 * p.attempts;
            // Expected draws: 1 background tile, 2 * n * n for the shuffle, 10 per drawing of each
            // piece, then 2 scatter draws per piece and a third when rotating. For code 1 without
            // rotation and with every piece closing at once: 1 + 18 + 90 + 18 = 127.
            EXPECT_EQ(DrawsSince(seed, random), 1 + 2 * n * n + knobDraws + (rotate ? 3 : 2) * n * n);

            // The background tile is the first draw; piece (1, 1)'s scatter
            // follows the shuffle and its knob drawings.
            GameRandom replay(seed);
            EXPECT_EQ(cut.backgroundTile, replay.Random(4) + 1);
            // Pieces are cut one at a time, so piece (1, 1)'s scatter comes right after the
            // shuffle and its own knob draws.
            for (int i = 0; i < 2 * n * n + 10 * cut.pieces[0].attempts; ++i) replay.Random(2);
            // Scatter puts x from 15 pixels left of the slot to 14 right of it, and y 195 to 224
            // pixels below the slot's top.
            EXPECT_EQ(cut.pieces[0].x, cut.slots[0].x + replay.Random(30) - 15);
            EXPECT_EQ(cut.pieces[0].y, cut.slots[0].y + replay.Random(30) + 195);
            if (rotate) {
                EXPECT_EQ(cut.pieces[0].quarterTurns, replay.Random(4));
            }
        }
    }
}

TEST(PuzzleCut, GivesEveryPieceItsCellZAndTurns) {
    PuzzleState state;
    // A join flag left over from an earlier game; the cut must clear it.
    state.JoinFlags[3][4].JoinedBelow = 1;
    GameRandom random(77);
    const PuzzleCut cut = CutPuzzle(test::GradientPicture(640, 480), 2, true, CutMode::Build, state, random);
    ASSERT_EQ(cut.pieces.size(), 16u);
    // Heights are handed out 1 to 16 in row-major order, so TopZ ends at the piece count.
    EXPECT_EQ(state.TopZ, 16);
    EXPECT_EQ(state.JoinFlags[3][4].JoinedBelow, 0);
    std::set<int> turns;
    for (size_t i = 0; i < cut.pieces.size(); ++i) {
        const PieceCut& p = cut.pieces[i];
        EXPECT_EQ(p.row, static_cast<int>(i) / 4 + 1);
        EXPECT_EQ(p.column, static_cast<int>(i) % 4 + 1);
        EXPECT_EQ(p.z, static_cast<int>(i) + 1);
        // A piece's bitmap is its 160x120 cell plus room for knobs on every side, 266x200 in all.
        EXPECT_EQ(p.image.Width(), 266);
        EXPECT_EQ(p.image.Height(), 200);
        EXPECT_GE(p.quarterTurns, 0);
        EXPECT_LE(p.quarterTurns, 3);
        turns.insert(p.quarterTurns);
        EXPECT_GE(p.x, cut.slots[i].x - 15);
        EXPECT_LT(p.x, cut.slots[i].x + 15);
        EXPECT_GE(p.y, cut.slots[i].y + 195);
        EXPECT_LT(p.y, cut.slots[i].y + 225);
    }
    // More than one turn value among 16 pieces shows rotation is in use.
    EXPECT_GT(turns.size(), 1u);

    GameRandom again(77);
    PuzzleState upright;
    for (const PieceCut& p :
         CutPuzzle(test::GradientPicture(640, 480), 2, false, CutMode::Build, upright, again).pieces)
        EXPECT_EQ(p.quarterTurns, 0);
}

TEST(PuzzleCut, PiecesShowTheirRegionOfThePictureInsideTheOutline) {
    // 643 / 4 and 482 / 4 still give cells of 160x120, with 3 columns and 2 rows of the picture
    // left over.
    const PictureData picture = test::GradientPicture(643, 482);  // 3 and 2 pixels left over
    PuzzleState state;
    GameRandom random(5);
    const PuzzleCut cut = CutPuzzle(picture, 2, false, CutMode::Build, state, random);
    for (const PieceCut& p : cut.pieces) {
        const int cx = state.MarginX + state.CellWidth / 2, cy = state.MarginY + state.CellHeight / 2;
        // The cell's centre in the bitmap shows the picture at its cell's centre; for row 2,
        // column 3 that is picture pixel (400, 180).
        EXPECT_EQ(p.image.Pixel(cx, cy), picture.At((p.column - 1) * 160 + 80, (p.row - 1) * 120 + 60));
        EXPECT_EQ(p.image.Pixel(0, 0), TransparentRgb);
        EXPECT_EQ(p.image.Pixel(p.image.Width() - 1, p.image.Height() - 1), TransparentRgb);
    }
    // The left-over columns fall into the transparent margin of the last column.
    const PieceCut& last = cut.pieces[7];  // row 2, column 4
    // The last column has no right neighbour and so no right knob: everything one pixel past its
    // cell edge is transparent, and picture columns 640 to 642 show only in the framed picture.
    for (int y = state.MarginY + 1; y < state.MarginY + state.CellHeight; ++y)
        EXPECT_EQ(last.image.Pixel(state.MarginX + state.CellWidth + 1, y), TransparentRgb);
    EXPECT_EQ(cut.framedPicture.Width(), 645);
    EXPECT_EQ(cut.framedPicture.Pixel(643, 300), picture.At(642, 299));
}

TEST(PuzzleCut, RefusesPicturesTooSmallForTheGridAndStagesOutOfOrder) {
    PuzzleState state;
    GameRandom random(1);
    // 150x150 is too small for an 8x8 grid, and an empty picture fails even for 3x3.
    EXPECT_THROW(CutPuzzle(test::GradientPicture(150, 150), 6, false, CutMode::Build, state, random),
                 std::runtime_error);
    EXPECT_THROW(CutPuzzle(PictureData{}, 1, false, CutMode::Build, state, random), std::runtime_error);
    PuzzleCutter cutter(test::GradientPicture(100, 100), 1, false, CutMode::Build, state, random);
    PieceCut piece;
    // Straight after construction neither PrepareGrid nor NextPiece may run; the cutter's stages
    // must come in their order.
    EXPECT_THROW(cutter.PrepareGrid(), std::logic_error);
    EXPECT_THROW(cutter.NextPiece(piece), std::logic_error);
    // None of the refused calls took a random draw.
    EXPECT_EQ(DrawsSince(1, random), 0);
}

// Every drawing of every piece closes or is redrawn until it does: seeded
// builds of several picture shapes at every grid size.
TEST(PuzzleCut, EveryPieceOutlineClosesAtEveryGridSize) {
    // Number of pieces for each count of drawings they needed.
    std::map<int, int> attempts;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{480, 640}, std::pair{301, 257}, std::pair{1024, 300}}) {
        for (int code = 1; code <= 6; ++code) {
            if (!PictureFitsGrid(w, h, code)) continue;
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                PuzzleState state;
                GameRandom random(seed * 101 + code);
                const PuzzleCut cut =
                    CutPuzzle(test::GradientPicture(w, h), code, false, CutMode::Build, state, random);
                for (const PieceCut& p : cut.pieces) {
                    ASSERT_TRUE(p.closed) << w << "x" << h << " code " << code << " piece " << p.row << "," << p.column;
                    ++attempts[p.attempts];
                    const int cx = state.MarginX + state.CellWidth / 2, cy = state.MarginY + state.CellHeight / 2;
                    ASSERT_NE(p.image.Pixel(cx, cy), TransparentRgb);
                    // A point two pixels inside the cell's top-left corner must be opaque too, so
                    // the fill reached the corners and not only the centre.
                    ASSERT_NE(p.image.Pixel(state.MarginX + 2, state.MarginY + 2), TransparentRgb);
                }
            }
        }
    }
    // Most pieces close at the first drawing.
    int total = 0;
    for (auto [n, count] : attempts) total += count;
    // More than 60 percent of pieces must close at the first drawing.
    EXPECT_GT(attempts[1] * 10, total * 6);
}

// Pieces laid CellWidth apart: along the middle of their shared edge, the
// knob of one and the hole of the other cover every pixel exactly once, but
// for the shared outline itself.
TEST(PuzzleCut, NeighboursFitWithoutGapOrOverlap) {
    int checkedEdges = 0;
    for (int code : {1, 3, 6}) {
        PuzzleState s;
        GameRandom random(900 + code);
        const PuzzleCut cut = CutPuzzle(test::GradientPicture(640, 480), code, false, CutMode::Build, s, random);
        const int n = s.GridN;
        auto opaque = [](const Bitmap& b, int x, int y) { return b.Pixel(x, y) != TransparentRgb; };
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c < n; ++c) {
                const PieceCut& a = cut.pieces[(r - 1) * n + (c - 1)];
                const PieceCut& b = cut.pieces[(r - 1) * n + c];
                if (a.attempts > 3 || b.attempts > 3) continue;  // drawn with different insets
                ++checkedEdges;
                // a's right cell edge; the same column in b's bitmap lies CellWidth further left,
                // because b's cell begins where a's ends.
                const int edge = s.MarginX + s.CellWidth;  // in a's bitmap
                // Rows from 2 * MarginY to CellHeight keep one margin's depth away from both ends
                // of the shared edge, where other pieces' knobs reach in.
                for (int y = 2 * s.MarginY; y < s.CellHeight; ++y)
                    for (int x = edge - s.MarginX; x < edge + s.MarginX; ++x) {
                        const bool inA = opaque(a.image, x, y);
                        const bool inB = opaque(b.image, x - s.CellWidth, y);
                        ASSERT_TRUE(inA || inB) << "gap at " << x << "," << y << " piece " << r << "," << c;
                        if (inA && inB) {
                            // Pixels both pieces cover are allowed only on the outline they share.
                            ASSERT_EQ(a.image.Pixel(x, y), OutlineRgb) << "overlap at " << x << "," << y;
                            ASSERT_EQ(b.image.Pixel(x - s.CellWidth, y), OutlineRgb);
                        }
                    }
            }
        // The same check for each piece and the one below it, with the offset now CellHeight.
        for (int r = 1; r < n; ++r)
            for (int c = 1; c <= n; ++c) {
                const PieceCut& a = cut.pieces[(r - 1) * n + (c - 1)];
                const PieceCut& b = cut.pieces[r * n + (c - 1)];
                if (a.attempts > 3 || b.attempts > 3) continue;
                ++checkedEdges;
                const int edge = s.MarginY + s.CellHeight;
                for (int y = edge - s.MarginY; y < edge + s.MarginY; ++y)
                    for (int x = 2 * s.MarginX; x < s.CellWidth; ++x) {
                        const bool inA = opaque(a.image, x, y);
                        const bool inB = opaque(b.image, x, y - s.CellHeight);
                        ASSERT_TRUE(inA || inB) << "gap at " << x << "," << y;
                        if (inA && inB) {
                            ASSERT_EQ(a.image.Pixel(x, y), OutlineRgb) << "overlap at " << x << "," << y;
                        }
                    }
            }
    }
    // Enough edges must have passed the attempts filter for the check to mean something.
    EXPECT_GT(checkedEdges, 50);
}

TEST(PuzzleCut, APictureInTheTransparentColourStillBuildsClosedPieces) {
    // The leak check asks where the fill went, so picture pixels that happen
    // to be the transparent colour cannot fail every drawing.
    PuzzleState state;
    GameRandom random(8);
    const PuzzleCut cut =
        CutPuzzle(test::PlainPicture(300, 300, TransparentRgb), 1, false, CutMode::Build, state, random);
    for (const PieceCut& p : cut.pieces) {
        EXPECT_TRUE(p.closed);
        EXPECT_LT(p.attempts, MaxBuildAttempts);
    }
}

TEST(PuzzleRebuild, RedrawsTheStoredShapesPointingRightAndDownWithoutPlacingThePieces) {
    PuzzleState state;
    GameRandom random(31);
    const PictureData picture = test::GradientPicture(640, 480);
    const PuzzleCut built = CutPuzzle(picture, 2, true, CutMode::Build, state, random);
    // A copy of the stored edges, to compare after the rebuild.
    const auto edges = state.EdgeGrid;
    // A join made after the build; the rebuild must leave it as it is.
    state.JoinFlags[1][2].JoinedRight = 1;

    const uint32_t before = random.SeedValue();
    const PuzzleCut rebuilt = CutPuzzle(picture, 2, true, CutMode::Rebuild, state, random);
    EXPECT_EQ(DrawsSince(before, random), 1);  // only the background tile
    // TopZ goes back to 0, as the rebuild gives no piece a height.
    EXPECT_EQ(state.TopZ, 0);
    EXPECT_EQ(state.JoinFlags[1][2].JoinedRight, 1);
    ASSERT_EQ(rebuilt.pieces.size(), 16u);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            // Knob positions come from the stored edges, not from new draws.
            EXPECT_EQ(state.Edges(r, c).RightEdge.KnobCentre, edges[r - 1][c - 1].RightEdge.KnobCentre);
            const PieceCut& p = rebuilt.pieces[(r - 1) * 4 + (c - 1)];
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.y, 0);
            EXPECT_EQ(p.z, 0);
            EXPECT_EQ(p.quarterTurns, 0);
            EXPECT_TRUE(p.closed);
            EXPECT_LE(p.attempts, MaxRebuildAttempts);
            // Knobs stick out right and down, never left or up.
            auto opaqueIn = [&](int x0, int x1, int y0, int y1) {
                int count = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) count += p.image.Pixel(x, y) != TransparentRgb;
                return count;
            };
            const int cellRight = state.MarginX + state.CellWidth, cellBottom = state.MarginY + state.CellHeight;
            // Nothing opaque in the left or top margin: a rebuilt piece has no knob out to the
            // left or up.
            EXPECT_EQ(opaqueIn(0, state.MarginX, 0, p.image.Height()), 0);
            EXPECT_EQ(opaqueIn(0, p.image.Width(), 0, state.MarginY), 0);
            // Only inner edges carry a knob, so the last column and row have none out.
            if (c < 4) {
                EXPECT_GT(opaqueIn(cellRight + 1, p.image.Width(), 0, p.image.Height()), 0);
            }
            if (r < 4) {
                EXPECT_GT(opaqueIn(0, p.image.Width(), cellBottom + 1, p.image.Height()), 0);
            }
        }
    EXPECT_EQ(built.pieces.size(), rebuilt.pieces.size());
}

// A saved game stores no knob directions: a rebuilt piece whose four sides
// already pointed the way a rebuild draws them (its own knobs out to the
// right and down, its neighbours' into it) must come back pixel for pixel.
TEST(PuzzleRebuild, PiecesWhoseKnobsAlreadyPointedRightAndDownComeBackUnchanged) {
    int compared = 0;
    for (uint32_t seed : {3u, 17u, 29u, 41u}) {
        PuzzleState state;
        GameRandom random(seed);
        const PictureData picture = test::GradientPicture(640, 480);
        const PuzzleCut built = CutPuzzle(picture, 2, false, CutMode::Build, state, random);
        const auto edges = state.EdgeGrid;
        const PuzzleCut rebuilt = CutPuzzle(picture, 2, false, CutMode::Rebuild, state, random);
        const int n = 4;
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c) {
                const auto outward = [&](int row, int col, bool right) {
                    const EdgeRecord& e = edges[row - 1][col - 1];
                    return (right ? e.RightEdge : e.BottomEdge).Outward == 1;
                };
                // Own right and bottom edges must point out and the left and top neighbours' edges
                // point in; an edge on the puzzle's border counts as agreeing.
                const bool sidesAgree = (c == n || outward(r, c, true)) && (r == n || outward(r, c, false)) &&
                                        (c == 1 || outward(r, c - 1, true)) && (r == 1 || outward(r - 1, c, false));
                const PieceCut& a = built.pieces[(r - 1) * n + (c - 1)];
                const PieceCut& b = rebuilt.pieces[(r - 1) * n + (c - 1)];
                // A drawing that needed a larger inset differs in its necks.
                if (!sidesAgree || a.attempts > 2 || b.attempts > 2) continue;
                ++compared;
                EXPECT_EQ(a.image.Picture().pixels, b.image.Picture().pixels)
                    << "seed " << seed << " piece " << r << "," << c;
            }
    }
    // Four seeds must between them give at least one piece to compare.
    EXPECT_GT(compared, 0) << "no piece had all its sides pointing right and down";
}

TEST(PuzzleRebuild, GivesUpOnAShapeThatNeverClosesAfterElevenDrawings) {
    PuzzleState state;
    SetGridValues(state, 640, 480, 1);
    for (auto& row : state.EdgeGrid)
        for (EdgeRecord& record : row) record = {{50, 60, 30, 80, 1}, {40, 50, 25, 100, 1}};
    // A knob far narrower than its neck: the neck lines miss the arc.
    state.Edges(1, 1).RightEdge = {4, 4, 60, 80, 1};
    GameRandom random(2);
    const PuzzleCut cut = CutPuzzle(test::GradientPicture(640, 480), 1, false, CutMode::Rebuild, state, random);
    // The rebuild stops at MaxRebuildAttempts drawings and still returns the piece, marked not
    // closed, rather than throwing.
    EXPECT_EQ(cut.pieces[0].attempts, MaxRebuildAttempts);
    EXPECT_FALSE(cut.pieces[0].closed);
}

}  // namespace
}  // namespace velmar
