/*
 * Checks the 16-bit 565 surface with small hand-built surfaces and exact pixel values. The areas
 * covered are colour conversion, keyed and opaque blits clipped on each side, alpha blends whose
 * alpha is clamped, nearest-pixel scaled blends, single-level locking and expansion to a 32-bit
 * picture. Most tests start from a fresh destination, so earlier draws cannot leak into a check.
 */
#include "display/Surface.h"

#include <gtest/gtest.h>

#include "display/Color565.h"

namespace velmar {
namespace {

constexpr uint16_t kInk = 0xF800;    // red
constexpr uint16_t kPaper = 0x001F;  // blue
// Used as the transparent colour, so keyed draws skip every source pixel of this value.
constexpr uint16_t kKey = 0x0000;

// A 4x3 source: black (the key) in its left column, red elsewhere.
void MakeSource(TDirectDrawSurface& src) {
    // Only the three right columns are opaque after keying, so a fully visible draw lands 3 x 3 =
    // 9 ink pixels.
    src.SetSize(4, 3);
    src.Fill(kInk);
    for (int y = 0; y < 3; ++y) src.SetPixel(0, y, kKey);
    src.SetTransparentColor(kKey);
}

// Counts ink over the whole destination, which measures how much of the opaque part survived
// clipping.
int CountInk(const TDirectDrawSurface& s) {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) n += s.Pixel(x, y) == kInk;
    return n;
}

TEST(DisplaySurface, ColourConversionsKeepPrimariesAndWhite) {
    EXPECT_EQ(RgbTo565(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(RgbTo565(0xFF0000), 0xF800);
    EXPECT_EQ(RgbTo565(0x00FF00), 0x07E0);
    EXPECT_EQ(RgbTo565(0x0000FF), 0x001F);
    EXPECT_EQ(Rgb565ToRgb(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(Rgb565ToRgb(0x0000), 0u);
    // A game colour is $00BBGGRR: pure red is $0000FF.
    EXPECT_EQ(ColorTo565(0x0000FF), 0xF800);
}

struct ClipCase {
    const char* what;
    int x, y;
    int expectedInk;  // of the 3 x 3 opaque part
};

TEST(DisplaySurface, KeyedDrawClipsOnEverySide) {
    // Worked cases: at x = -2 the opaque columns land at -1, 0 and 1, so two columns of three rows
    // (6) show. At y = -2 only row 0 shows (3). At x = 8 only column 9 shows (3). At x = -4 the
    // opaque columns end at -1, so none show.
    const ClipCase cases[] = {
        {"inside", 2, 2, 9},      {"left edge", -2, 2, 6}, {"top edge", 2, -2, 3}, {"right edge", 8, 2, 3},
        {"bottom edge", 2, 8, 6}, {"corner", -2, -2, 2},   {"off left", -4, 2, 0}, {"off right", 10, 2, 0},
        {"off bottom", 2, 10, 0}, {"off top", 2, -3, 0},
    };
    TDirectDrawSurface src;
    MakeSource(src);
    for (const auto& c : cases) {
        TDirectDrawSurface dst;
        dst.SetSize(10, 10);
        dst.Fill(kPaper);
        dst.Draw(c.x, c.y, src, src.ClientRect(), true);
        EXPECT_EQ(CountInk(dst), c.expectedInk) << c.what;
        // The key column never lands: whatever is not ink is still paper.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_TRUE(dst.Pixel(x, y) == kInk || dst.Pixel(x, y) == kPaper) << c.what;
    }
}

TEST(DisplaySurface, DrawCopiesTheRightPixelsAndOpaqueCopiesTheKey) {
    TDirectDrawSurface src;
    src.SetSize(3, 2);
    // Row-major values: row 0 holds 1, 2, 3 and row 1 holds 4, 5, 6, so the key 2 sits at (1, 0).
    for (int i = 0; i < 6; ++i) src.Pixels()[i] = static_cast<uint16_t>(i + 1);
    src.SetTransparentColor(2);
    TDirectDrawSurface dst;
    dst.SetSize(3, 2);
    // Source column 0 falls at x = -1 and is clipped. Destination column 2 receives nothing and
    // keeps its starting 0.
    dst.Draw(-1, 0, src, src.ClientRect(), true);  // columns 1, 2 of the source land at 0, 1
    EXPECT_EQ(dst.Pixel(0, 0), 0);                 // source 2 is the key: skipped
    EXPECT_EQ(dst.Pixel(1, 0), 3);
    EXPECT_EQ(dst.Pixel(0, 1), 5);
    EXPECT_EQ(dst.Pixel(1, 1), 6);
    EXPECT_EQ(dst.Pixel(2, 1), 0);
    // An unkeyed copy of the single pixel (1, 0) writes the key value itself; right and bottom are
    // exclusive.
    dst.Draw(0, 0, src, TRect{1, 0, 2, 1}, false);
    EXPECT_EQ(dst.Pixel(0, 0), 2);
}

TEST(DisplaySurface, BlendAtZeroHalfAndFullAlpha) {
    TDirectDrawSurface src;
    src.SetSize(2, 2);
    src.Fill(0xFFFF);
    src.SetTransparentColor(kKey);
    struct Case {
        int alpha;
        uint16_t expected;
    } cases[] = {{0, 0x0000},
                 {-5, 0x0000},
                 {128, static_cast<uint16_t>((16 << 11) | (32 << 5) | 16)},
                 {255, 0xFFFF},
                 {300, 0xFFFF}};
    for (const auto& c : cases) {
        TDirectDrawSurface dst;
        dst.SetSize(2, 2);
        // Source and destination rectangles are the same size, so no scaling takes part.
        dst.DrawAlpha(dst.ClientRect(), src, src.ClientRect(), true, c.alpha);
        EXPECT_EQ(dst.Pixel(1, 1), c.expected) << "alpha " << c.alpha;
    }
}

TEST(DisplaySurface, ScaledBlendSamplesNearestAndSkipsTheKey) {
    // 2x1 source: key, red. Doubled to 4x2: columns 0-1 keep the paper.
    TDirectDrawSurface src;
    src.SetSize(2, 1);
    src.SetPixel(0, 0, kKey);
    src.SetPixel(1, 0, kInk);
    src.SetTransparentColor(kKey);
    TDirectDrawSurface dst;
    dst.SetSize(6, 3);
    dst.Fill(kPaper);
    // The 4 x 2 target doubles the 2 x 1 source: columns 1 and 2 sample the key and are skipped,
    // while columns 3 and 4 sample red.
    dst.DrawAlpha(TRect{1, 1, 5, 3}, src, src.ClientRect(), true, 255);
    const uint16_t expected[3][6] = {{kPaper, kPaper, kPaper, kPaper, kPaper, kPaper},
                                     {kPaper, kPaper, kPaper, kInk, kInk, kPaper},
                                     {kPaper, kPaper, kPaper, kInk, kInk, kPaper}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel(x, y), expected[y][x]) << x << "," << y;

    // Shrinking 4 -> 2 takes every second pixel; clipped at the left edge.
    TDirectDrawSurface wide;
    wide.SetSize(4, 1);
    for (int x = 0; x < 4; ++x) wide.SetPixel(x, 0, static_cast<uint16_t>(100 + x));
    TDirectDrawSurface small;
    small.SetSize(2, 1);
    // Each destination x samples source x * 2, so 0 reads 100 and 1 reads 102.
    small.DrawAlpha(TRect{0, 0, 2, 1}, wide, wide.ClientRect(), false, 255);
    EXPECT_EQ(small.Pixel(0, 0), 100);
    EXPECT_EQ(small.Pixel(1, 0), 102);
    // The rectangle's column at -1 is clipped, but the mapping stays that of the whole rectangle:
    // destination 0 is its second column and samples source 2.
    small.DrawAlpha(TRect{-1, 0, 1, 1}, wide, wide.ClientRect(), false, 255);
    EXPECT_EQ(small.Pixel(0, 0), 102);
}

TEST(DisplaySurface, LocksDoNotNest) {
    TDirectDrawSurface empty;
    TSurfaceLockInfo info;
    EXPECT_FALSE(empty.Lock(info));
    TDirectDrawSurface s;
    s.SetSize(8, 4);
    s.SetPixel(3, 2, 0x1234);
    ASSERT_TRUE(s.Lock(TRect{2, 1, 6, 4}, info));
    EXPECT_EQ(info.BitCount, 16);
    // The pitch is the whole surface row (8 pixels of 2 bytes), not the locked width.
    EXPECT_EQ(info.Pitch, 16);
    // Bits starts at the rectangle's corner (2, 1), so row 1, index 1 is pixel (3, 2).
    const auto* p = reinterpret_cast<const uint16_t*>(info.Bits + info.Pitch * 1);
    EXPECT_EQ(p[1], 0x1234);
    TSurfaceLockInfo again;
    EXPECT_FALSE(s.Lock(again));
    s.Unlock();
    s.Unlock();  // harmless without a lock
    EXPECT_TRUE(s.Lock(again));
    s.Unlock();
    // A right edge of 9 exceeds the width of 8, so the lock is refused.
    EXPECT_FALSE(s.Lock(TRect{0, 0, 9, 4}, again));  // not inside the surface
}

TEST(DisplaySurface, SurfaceToPictureExpandsEveryPixel) {
    TDirectDrawSurface s;
    s.SetSize(2, 1);
    s.SetPixel(0, 0, 0xFFFF);
    s.SetPixel(1, 0, RgbTo565(0x0000FF));
    // Each 565 pixel expands to an $RRGGBB word: white becomes $FFFFFF and pure blue becomes
    // $0000FF.
    const PictureData p = SurfaceToPicture(s);
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(p.At(1, 0), 0x0000FFu);
}

}  // namespace
}  // namespace velmar
