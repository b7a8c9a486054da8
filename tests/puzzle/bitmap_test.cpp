#include "puzzle/Bitmap.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/PuzzleState.h"
#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Ink = 0x123456;

int CountColour(const Bitmap& b, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : b.Picture().pixels) n += p == rgb;
    return n;
}

struct LineCase {
    int x0, y0, x1, y1;
};

class PuzzleBitmapLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PuzzleBitmapLine, DrawsTheStartButNotTheEndAndMovesThePen) {
    const LineCase c = GetParam();
    Bitmap b(40, 40, White);
    b.SetPenColor(Ink);
    b.MoveTo(c.x0, c.y0);
    b.LineTo(c.x1, c.y1);
    EXPECT_EQ(b.Pixel(c.x0, c.y0), Ink);
    EXPECT_EQ(b.Pixel(c.x1, c.y1), White);
    EXPECT_EQ(CountColour(b, Ink), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    EXPECT_EQ(b.PenX(), c.x1);
    EXPECT_EQ(b.PenY(), c.y1);
    // Every drawn pixel touches the next one, corners included.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            if (b.Pixel(x, y) != Ink || (x == c.x0 && y == c.y0)) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) touches |= (dx || dy) && b.Pixel(x + dx, y + dy) == Ink;
            EXPECT_TRUE(touches) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Directions, PuzzleBitmapLine,
                         ::testing::Values(LineCase{2, 5, 30, 5}, LineCase{30, 5, 2, 5}, LineCase{7, 1, 7, 33},
                                           LineCase{7, 33, 7, 1}, LineCase{3, 3, 20, 20}, LineCase{20, 3, 3, 20},
                                           LineCase{1, 2, 35, 13}, LineCase{10, 30, 14, 2}));

TEST(PuzzleBitmapLine, ZeroLengthDrawsNothingAndClosedPathCoversEveryCorner) {
    Bitmap b(10, 10, White);
    b.SetPenColor(Ink);
    b.MoveTo(4, 4);
    b.LineTo(4, 4);
    EXPECT_EQ(CountColour(b, Ink), 0);
    b.MoveTo(1, 1);
    b.LineTo(8, 1);
    b.LineTo(8, 8);
    b.LineTo(1, 8);
    b.LineTo(1, 1);
    EXPECT_EQ(CountColour(b, Ink), 28);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(b.Pixel(i, 1), Ink);
        EXPECT_EQ(b.Pixel(i, 8), Ink);
        EXPECT_EQ(b.Pixel(1, i), Ink);
        EXPECT_EQ(b.Pixel(8, i), Ink);
    }
}

TEST(PuzzleBitmapLine, LinesLeavingTheBitmapAreClipped) {
    Bitmap b(5, 5, White);
    b.SetPenColor(Ink);
    b.MoveTo(-10, 2);
    b.LineTo(20, 2);
    EXPECT_EQ(CountColour(b, Ink), 5);
}

struct Box {
    int x1, y1, x2, y2;
};

class PuzzleBitmapEllipse : public ::testing::TestWithParam<Box> {};

// With both rays the same, the whole ellipse is drawn.
TEST_P(PuzzleBitmapEllipse, SpansExactlyItsBoxAndHoldsAFill) {
    const Box box = GetParam();
    Bitmap b(120, 120, White);
    b.SetPenColor(Ink);
    b.Arc(box.x1, box.y1, box.x2, box.y2, 0, 0, 0, 0);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (b.Pixel(x, y) == Ink) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, box.x1);
    EXPECT_EQ(maxX, box.x2 - 1);
    EXPECT_EQ(minY, box.y1);
    EXPECT_EQ(maxY, box.y2 - 1);

    std::vector<uint8_t> reached;
    b.FloodFill(0, 0, Ink, TransparentRgb, &reached);
    const int cx = (box.x1 + box.x2) / 2;
    const int cy = (box.y1 + box.y2) / 2;
    EXPECT_FALSE(reached[static_cast<size_t>(cy) * 120 + cx]) << "the fill got into the ellipse";
}

INSTANTIATE_TEST_SUITE_P(Boxes, PuzzleBitmapEllipse,
                         ::testing::Values(Box{10, 10, 50, 50}, Box{10, 10, 51, 37}, Box{5, 40, 115, 46},
                                           Box{40, 5, 45, 115}, Box{20, 20, 27, 26}, Box{30, 30, 33, 34}));

// Ink pixels in each quarter of the box around (30, 30): top-right,
// top-left, bottom-left, bottom-right.
std::array<int, 4> QuarterCounts(const Bitmap& b) {
    std::array<int, 4> counts{};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            if (b.Pixel(x, y) != Ink || x == 30 || y == 30 || x == 29 || y == 29) continue;
            counts[x > 30 ? (y < 29 ? 0 : 3) : (y < 29 ? 1 : 2)]++;
        }
    return counts;
}

TEST(PuzzleBitmapArc, RunsAnticlockwiseFromTheStartRayToTheEndRay) {
    Bitmap quarter(60, 60, White);
    quarter.SetPenColor(Ink);
    // From the ray pointing right to the ray pointing up: the top-right quarter.
    quarter.Arc(10, 10, 50, 50, 55, 29, 29, 5);
    std::array<int, 4> counts = QuarterCounts(quarter);
    EXPECT_GT(counts[0], 20);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 0);
    EXPECT_EQ(quarter.Pixel(49, 29), Ink);
    EXPECT_EQ(quarter.Pixel(29, 10), Ink);

    Bitmap rest(60, 60, White);
    rest.SetPenColor(Ink);
    rest.Arc(10, 10, 50, 50, 29, 5, 55, 29);  // the other three quarters
    counts = QuarterCounts(rest);
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 20);
    EXPECT_GT(counts[2], 20);
    EXPECT_GT(counts[3], 20);
    EXPECT_EQ(rest.PenX(), 0);  // the pen stays where it was
}

TEST(PuzzleBitmapArc, MeetsTheChordThatClosesIt) {
    // A half disc: the arc below a horizontal line through the ellipse's
    // centre, the line drawn from the arc's start to its end.
    for (int w = 8; w <= 60; w += 7) {
        for (int h = 8; h <= 40; h += 5) {
            Bitmap b(80, 60, White);
            b.SetPenColor(Ink);
            const int y = 5 + h / 2;
            b.Arc(5, 5, 5 + w, 5 + h, 0, y, 79, y);
            b.MoveTo(5, y);
            b.LineTo(5 + w, y);
            std::vector<uint8_t> reached;
            b.FloodFill(0, 59, Ink, TransparentRgb, &reached);
            EXPECT_FALSE(reached[static_cast<size_t>(y + h / 4) * 80 + 5 + w / 2]) << w << "x" << h;
        }
    }
}

TEST(PuzzleBitmapFloodFill, StopsAtTheBorderColourAndCannotSlipThroughDiagonals) {
    Bitmap b(20, 20, White);
    b.SetPenColor(Ink);
    b.MoveTo(0, 10);
    b.LineTo(10, 0);  // a diagonal wall cutting off the top-left corner
    b.LineTo(11, 0);
    b.SetPixel(3, 3, TransparentRgb);  // already the fill colour: must not hang
    b.FloodFill(19, 19, Ink, TransparentRgb);
    EXPECT_EQ(b.Pixel(0, 0), White);
    EXPECT_EQ(b.Pixel(3, 3), TransparentRgb);
    EXPECT_EQ(b.Pixel(4, 4), White);
    EXPECT_EQ(b.Pixel(19, 0), TransparentRgb);
    EXPECT_EQ(b.Pixel(10, 0), Ink);
    EXPECT_EQ(CountColour(b, White), 55 - 1);  // x + y < 10, less the pixel (3, 3)
}

TEST(PuzzleBitmapFloodFill, StartingOnTheBorderOrOutsideFillsNothing) {
    Bitmap b(4, 4, Ink);
    std::vector<uint8_t> reached;
    b.FloodFill(1, 1, Ink, White, &reached);
    EXPECT_EQ(CountColour(b, White), 0);
    b.FloodFill(-1, 9, 0, White);
    EXPECT_EQ(CountColour(b, White), 0);
}

TEST(PuzzleBitmapDraw, CopiesOneToOneAndClipsOnEverySide) {
    const PictureData picture = test::GradientPicture(6, 5);
    Bitmap b(4, 4, White);
    b.Draw(-2, -1, picture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y), picture.At(x + 2, y + 1));
    Bitmap c(4, 4, White);
    c.Draw(3, 2, Bitmap::FromPicture(picture));
    EXPECT_EQ(c.Pixel(3, 2), picture.At(0, 0));
    EXPECT_EQ(c.Pixel(3, 3), picture.At(0, 1));
    EXPECT_EQ(CountColour(c, White), 14);
}

// A window onto a picture is a black bitmap with the picture drawn on it,
// wherever the picture lies: inside, across each side, around or off it.
TEST(PuzzleBitmapDraw, WindowEqualsABlackBitmapWithThePictureDrawnOnIt) {
    const PictureData picture = test::GradientPicture(6, 5);
    struct Place {
        int x, y, width, height;
    };
    for (const Place p : {Place{1, 1, 9, 8}, Place{-2, -1, 4, 4}, Place{3, 2, 5, 5}, Place{-1, 2, 9, 4},
                          Place{9, 0, 4, 4}, Place{0, -7, 4, 4}, Place{-3, -3, 3, 3}, Place{2, 2, 0, 3}}) {
        Bitmap expected(p.width, p.height, 0);
        expected.Draw(p.x, p.y, picture);
        const Bitmap window = Bitmap::Window(picture, p.x, p.y, p.width, p.height);
        EXPECT_EQ(window.Width(), p.width);
        EXPECT_EQ(window.Height(), p.height);
        EXPECT_EQ(window.Picture().pixels, expected.Picture().pixels) << p.x << "," << p.y;
    }
}

// The border map a window makes while copying must give the very fill a
// fill reading the finished pixels gives: walls in the picture itself, walls
// drawn afterwards, walls painted over in another colour, and the black
// margins when black is the border.
TEST(PuzzleBitmapFloodFill, BorderMapMadeWithTheWindowFillsAsThePixelsDo) {
    for (const uint32_t border : {Ink, uint32_t{0}}) {
        PictureData picture = test::PlainPicture(40, 30, White);
        for (int y = 0; y < 30; ++y) picture.At(20, y) = border;  // splits the picture in two
        for (int x = 0; x < 40; ++x) picture.At(x, 12) = border;
        auto draw = [border](Bitmap& b) {
            b.SetPenColor(border);
            b.MoveTo(2, 2);
            b.LineTo(30, 25);
            b.SetPixel(30, 14, White);  // gaps opened in the picture's own walls
            b.SetPixel(23, 5, Ink + 1);
        };
        Bitmap plain = Bitmap::Window(picture, 3, 2, 46, 36);
        draw(plain);
        std::vector<uint8_t> plainReached;
        plain.FloodFill(40, 30, border, TransparentRgb, &plainReached);

        std::vector<uint8_t> mapped(7, 9);  // left over from another bitmap
        Bitmap window = Bitmap::Window(picture, 3, 2, 46, 36, border, mapped);
        draw(window);
        window.FloodFill(40, 30, border, TransparentRgb, &mapped);
        EXPECT_EQ(window.Picture().pixels, plain.Picture().pixels) << border;
        EXPECT_EQ(mapped, plainReached) << border;
        EXPECT_GT(CountColour(window, TransparentRgb), 0);
        EXPECT_GT(CountColour(window, White), 0);
    }
}

TEST(PuzzleBitmapStretch, ShrinkingAveragesTheCoveredArea) {
    // Stripes one pixel wide shrunk to a third: every target pixel covers
    // three stripes, two of one colour and one of the other, or the reverse.
    PictureData stripes = test::PlainPicture(30, 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; x += 2) stripes.At(x, y) = 0xFFFFFF;
    Bitmap b(10, 10, 0x808080);
    b.StretchDraw(0, 0, 10, 10, stripes);
    for (int x = 0; x < 10; ++x) {
        const uint32_t expected = x % 2 == 0 ? 0xAAAAAA : 0x555555;
        EXPECT_EQ(b.Pixel(x, 4), expected) << x;
    }
    // A plain picture keeps its colour whatever the ratio; enlarging repeats pixels.
    Bitmap plain(7, 5, 0);
    plain.StretchDraw(1, 1, 6, 4, test::PlainPicture(13, 11, 0x3C5A78));
    EXPECT_EQ(CountColour(plain, 0x3C5A78), 15);
    PictureData dot = test::PlainPicture(1, 1, 0x102030);
    Bitmap big(3, 3, 0);
    big.StretchDraw(0, 0, 3, 3, dot);
    EXPECT_EQ(CountColour(big, 0x102030), 9);
}

TEST(PuzzleBitmapPicture, HandsItsPixelsOverAndClearsTheUnusedByte) {
    PictureData p = test::PlainPicture(3, 2, 0xFF123456);
    Bitmap b = Bitmap::FromPicture(std::move(p));
    EXPECT_EQ(b.Pixel(2, 1), 0x123456u);
    EXPECT_EQ(b.Pixel(3, 1), 0u);
    PictureData back = b.TakePicture();
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.pixels.size(), 6u);
    PictureData wrong;
    wrong.width = 5;
    wrong.height = 5;
    EXPECT_THROW(Bitmap::FromPicture(wrong), std::invalid_argument);
}

}  // namespace
}  // namespace velmar
