/*
 * Checks RotateBitmap's quarter turns on Bitmap. A 3×2 table of letters pins down where each pixel
 * lands in both directions. Several sizes, down to a single row or column and 1×1, check that
 * width and height swap and that opposite or four turns give the original. A last case shows a
 * turn keeps the pen colour and leaves an empty bitmap empty.
 */
#include "puzzle/BitmapRotation.h"

#include <gtest/gtest.h>

#include "puzzle/Bitmap.h"

namespace velmar {
namespace {

// Pixel values come from x*3+y*5+1 and stay within 24 bits at the sizes used, so the unused byte
// plays no part.
Bitmap Pattern(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<uint32_t>(0x010203 * (x * 3 + y * 5 + 1)));
    return b;
}

// Sizes are asserted first, so the pixel vectors are compared only when the shapes agree.
void ExpectSamePixels(const Bitmap& a, const Bitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Picture().pixels, b.Picture().pixels);
}

// Rows A B C over D E F turn clockwise into D A / E B / F C and
// anticlockwise into C F / B E / A D.
TEST(BitmapRotation, TurnsTheSmallTableOfLettersBothWays) {
    Bitmap letters(3, 2);
    const char* rows[] = {"ABC", "DEF"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) letters.SetPixel(x, y, static_cast<uint32_t>(rows[y][x]));

    // Both results must be 2 wide and 3 tall; expected lists rows top to bottom, one letter per
    // pixel.
    auto expect = [](const Bitmap& b, std::vector<const char*> expected) {
        ASSERT_EQ(b.Width(), 2);
        ASSERT_EQ(b.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(b.Pixel(x, y), static_cast<uint32_t>(expected[y][x])) << x << "," << y;
    };
    Bitmap right = letters;
    RotateBitmap(right, QuarterTurn::Right);
    Bitmap left = letters;
    RotateBitmap(left, QuarterTurn::Left);
    expect(right, {"DA", "EB", "FC"});
    expect(left, {"CF", "BE", "AD"});
}

TEST(BitmapRotation, LeftThenRightOrFourTimesRightGivesTheOriginal) {
    for (auto [w, h] : {std::pair{13, 7}, std::pair{1, 9}, std::pair{33, 2}, std::pair{5, 3}, std::pair{1, 1}}) {
        const Bitmap original = Pattern(w, h);
        Bitmap turned = original;
        RotateBitmap(turned, QuarterTurn::Left);
        EXPECT_EQ(turned.Width(), h);
        EXPECT_EQ(turned.Height(), w);
        RotateBitmap(turned, QuarterTurn::Right);
        ExpectSamePixels(turned, original);
        for (int i = 0; i < 4; ++i) RotateBitmap(turned, QuarterTurn::Right);
        ExpectSamePixels(turned, original);
    }
}

TEST(BitmapRotation, ClearsTheUnusedByteKeepsThePenAndLeavesAnEmptyBitmapAlone) {
    Bitmap b(2, 1);
    b.SetPixel(0, 0, 0xAB123456);
    b.SetPenColor(0x00FF00);
    RotateBitmap(b, QuarterTurn::Right);
    // The 2×1 bitmap becomes 1×2: clockwise, the original (0,0) stays on top and the unset (1,0)
    // goes below it, and the top byte written with SetPixel is gone.
    EXPECT_EQ(b.Pixel(0, 1), 0u);
    EXPECT_EQ(b.Pixel(0, 0), 0x123456u);
    EXPECT_EQ(b.PenColor(), 0x00FF00u);

    Bitmap empty;
    RotateBitmap(empty, QuarterTurn::Left);
    EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace velmar
