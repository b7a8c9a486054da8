#include "puzzle/SharpPieces.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "display/AreaResample.h"
#include "display/Color565.h"
#include "puzzle/PuzzleCutter.h"
#include "puzzle/SharpChecks.h"
#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

// A photograph with a smooth sky-like gradient and no texture, at any size.
PictureData SmoothPhoto(int width, int height) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const auto r = static_cast<uint32_t>(70 + 120 * u + 30 * v);
            const auto g = static_cast<uint32_t>(150 + 80 * v);
            const auto b = static_cast<uint32_t>(200 + 40 * u * v);
            p.At(x, y) = r << 16 | g << 8 | b;
        }
    return p;
}

struct Cut {
    PuzzleState state;
    PuzzleCut pieces;
};

// A puzzle cut from `board`; a rebuild or a resume comes after a build of
// the same seed, as from a saved game.
Cut CutFrom(const PictureData& board, int code, uint32_t seed, CutMode mode) {
    Cut cut;
    GameRandom random(seed);
    cut.pieces = CutPuzzle(board, code, false, CutMode::Build, cut.state, random);
    if (mode != CutMode::Build) cut.pieces = CutPuzzle(board, code, false, mode, cut.state, random);
    return cut;
}

KnobDirections DirectionsOf(CutMode mode) {
    return mode == CutMode::Rebuild ? KnobDirections::AllOutward : KnobDirections::AsGenerated;
}

int InsetOf(const PuzzleState& s, int row, int column) {
    return s.PieceInsets[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

double DistanceToPath(const std::vector<OutlinePoint>& path, double px, double py) {
    double best = 1e9;
    for (size_t i = 0; i < path.size(); ++i) {
        const OutlinePoint& a = path[i];
        const OutlinePoint& b = path[(i + 1) % path.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(a.x + t * dx - px, a.y + t * dy - py));
    }
    return best;
}

struct FollowCase {
    int code;
    uint32_t seed;
    CutMode mode;
    int scale;
};

// Every twin has the shape of its board piece: covered where the piece
// shows the picture, clear where it is transparent, and its outline runs
// through the board outline's pixels.
TEST(SharpPieces, EachTwinFollowsItsBoardPiece) {
    for (const FollowCase c : {FollowCase{1, 3, CutMode::Build, 2}, FollowCase{6, 11, CutMode::Build, 3},
                               FollowCase{3, 5, CutMode::Rebuild, 2}, FollowCase{2, 9, CutMode::Resume, 4}}) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " seed " << c.seed << " scale " << c.scale);
        const PictureData sharp = test::GradientPicture(640 * c.scale, 480 * c.scale);
        const Cut cut = CutFrom(AreaResample(sharp, 640, 480), c.code, c.seed, c.mode);
        const PuzzleState& s = cut.state;
        for (const PieceCut& piece : cut.pieces.pieces) {
            if (!piece.closed) continue;
            const int inset = InsetOf(s, piece.row, piece.column);
            const SharpImagePtr twin =
                CutSharpPiece(sharp, c.scale, s, piece.row, piece.column, inset, DirectionsOf(c.mode));
            const PictureData& board = piece.image.Picture();
            EXPECT_EQ(test::TwinMismatches(board, *twin), 0) << piece.row << "," << piece.column;

            const auto path = PieceOutlinePath(s, piece.row, piece.column, inset, DirectionsOf(c.mode));
            double farthest = 0;
            for (int y = 0; y < board.height; ++y)
                for (int x = 0; x < board.width; ++x)
                    if (board.At(x, y) == OutlineRgb)
                        farthest = std::max(farthest, DistanceToPath(path, x + 0.5, y + 0.5));
            EXPECT_LE(farthest, 1.0) << piece.row << "," << piece.column;
        }
    }
}

// A saved game may carry any knob shapes its pieces can draw: knobs larger
// than the piece, necks wider than the knob, knobs off the edge. Their
// twins still follow the board pieces.
TEST(SharpPieces, OddKnobsFromASavedGameStillFollowTheirPieces) {
    const PictureData sharp = test::GradientPicture(2 * 480, 2 * 360);
    const PictureData board = AreaResample(sharp, 480, 360);
    Cut cut = CutFrom(board, 1, 8, CutMode::Build);
    PuzzleState& s = cut.state;
    EdgeShape& huge = s.Edges(1, 1).RightEdge;
    huge.KnobWidth = 3 * s.CellWidth;
    huge.KnobHeight = 2 * s.CellHeight;
    EdgeShape& wide = s.Edges(2, 2).BottomEdge;
    wide.NeckWidth = wide.KnobWidth + 6;
    EdgeShape& off = s.Edges(2, 1).RightEdge;
    off.KnobCentre = -s.CellHeight;
    GameRandom random(1);
    cut.pieces = CutPuzzle(board, 1, false, CutMode::Resume, s, random);
    for (const PieceCut& piece : cut.pieces.pieces) {
        const SharpImagePtr twin =
            CutSharpPiece(sharp, 2, s, piece.row, piece.column, InsetOf(s, piece.row, piece.column));
        ASSERT_NE(twin, nullptr);
        if (!piece.closed) continue;
        EXPECT_EQ(test::TwinMismatches(piece.image.Picture(), *twin), 0) << piece.row << "," << piece.column;
    }
}

// The solved picture from the twins: nothing of the background shows
// between pieces, and the line between two pieces is one line, as much ink
// as the board's one-pixel outline at that scale, not two side by side.
TEST(SharpPieces, SolvedBoardHasNoSeamsAndOneOutline) {
    for (const int k : {2, 3}) {
        SCOPED_TRACE(::testing::Message() << "scale " << k);
        const PictureData sharp = SmoothPhoto(640 * k, 480 * k);
        const Cut cut = CutFrom(AreaResample(sharp, 640, 480), 6, 21, CutMode::Build);
        const PuzzleState& s = cut.state;
        std::vector<SharpImagePtr> twins;
        for (const PieceCut& piece : cut.pieces.pieces) {
            ASSERT_TRUE(piece.closed);
            twins.push_back(CutSharpPiece(sharp, k, s, piece.row, piece.column, InsetOf(s, piece.row, piece.column)));
        }
        auto index = [&](int r, int c) { return static_cast<size_t>((r - 1) * s.GridN + (c - 1)); };
        const test::Composed board = test::ComposeSolved(
            s, 1, [&](int r, int c) -> const PictureData& { return cut.pieces.pieces[index(r, c)].image.Picture(); });
        const test::Composed composed =
            test::ComposeSolved(s, k, [&](int r, int c) -> const SharpImage& { return *twins[index(r, c)]; });

        int uncovered = 0;
        for (const float covered : composed.covered) uncovered += covered < 0.999f;
        EXPECT_EQ(uncovered, 0);

        // Ink: how far each pixel has gone from the picture towards the
        // outline's colour (green tells them apart best).
        double ink = 0;
        for (int y = 0; y < composed.height; ++y)
            for (int x = 0; x < composed.width; ++x) {
                const double photo = sharp.At(x, y) >> 8 & 0xFF, outline = OutlineRgb >> 8 & 0xFF;
                const double shown = composed.rgb[static_cast<size_t>(y) * composed.width + x] >> 8 & 0xFF;
                ink += std::fabs(photo - shown) / (photo - outline);
            }
        ink /= k * k;
        double boardInk = 0;
        for (const uint32_t p : board.rgb) boardInk += p == OutlineRgb;
        EXPECT_GT(ink, 0.8 * boardInk);
        EXPECT_LT(ink, 1.25 * boardInk);
    }
}

// A smooth photograph keeps its shades: the twins' board shows far more
// colours than the board's own pieces do in the 16-bit display.
TEST(SharpPieces, SmoothPhotographKeepsItsShades) {
    const PictureData photo = SmoothPhoto(1920, 1440);
    const PictureData sharp = AreaResample(photo, 1280, 960);
    const Cut cut = CutFrom(AreaResample(photo, 640, 480), 6, 4, CutMode::Build);
    const PuzzleState& s = cut.state;
    std::vector<SharpImagePtr> twins;
    for (const PieceCut& piece : cut.pieces.pieces)
        twins.push_back(CutSharpPiece(sharp, 2, s, piece.row, piece.column, InsetOf(s, piece.row, piece.column)));
    auto index = [&](int r, int c) { return static_cast<size_t>((r - 1) * s.GridN + (c - 1)); };
    const test::Composed board = test::ComposeSolved(
        s, 1, [&](int r, int c) -> const PictureData& { return cut.pieces.pieces[index(r, c)].image.Picture(); });
    const test::Composed composed =
        test::ComposeSolved(s, 2, [&](int r, int c) -> const SharpImage& { return *twins[index(r, c)]; });
    std::set<uint32_t> classic, twinColours(composed.rgb.begin(), composed.rgb.end());
    for (const uint32_t p : board.rgb) classic.insert(RgbTo565(p));
    EXPECT_GE(twinColours.size(), 20 * classic.size()) << classic.size() << " against " << twinColours.size();
}

TEST(SharpPieces, FramedPictureAndPreviewAtScale) {
    const PictureData sharp = test::GradientPicture(3 * 300, 3 * 100);
    const SharpImagePtr framed = MakeSharpFramedPicture(sharp, 3);
    const SharpImagePtr preview = MakeSharpPreview(sharp, 3);
    ASSERT_EQ(framed->width, 3 * 302);
    ASSERT_EQ(framed->height, 3 * 102);
    ASSERT_EQ(preview->width, 3 * 202);  // 200 x 66 inside
    ASSERT_EQ(preview->height, 3 * 68);
    for (const SharpImage* image : {framed.get(), preview.get()}) {
        for (const auto& [x, y] :
             {std::pair{0, 0}, {2, 2}, {image->width - 1, image->height - 1}, {image->width - 3, image->height / 2}})
            EXPECT_EQ(image->At(x, y), 0xFF000000u | FrameRgb) << x << "," << y;
        EXPECT_EQ(image->At(3, 3) >> 24, 0xFFu);
        EXPECT_NE(image->At(3, 3) & 0xFFFFFF, FrameRgb);
    }
    EXPECT_EQ(framed->At(3, 3), 0xFF000000u | sharp.At(0, 0));
    EXPECT_EQ(framed->At(framed->width - 4, framed->height - 4), 0xFF000000u | sharp.At(899, 299));
    EXPECT_THROW(MakeSharpPreview(sharp, 1), std::invalid_argument);
}

}  // namespace
}  // namespace velmar
