/*
 * Saves bitmaps through the BMP stream writer, reads the header fields back at their fixed byte
 * offsets, loads the stream again and compares it pixel by pixel. The same checks run at every
 * supported depth, alongside rotations of bitmaps and of raw streams. Further tests cover colour
 * reduction at low depth, top-down rows and 5-6-5 bitfield streams, and malformed streams, which
 * both the loader and the stream rotation must reject with std::runtime_error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "puzzle/Bitmap.h"
#include "puzzle/BitmapRotation.h"
#include "puzzle/BmpLayout.h"
#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

// The parameterised suite below runs once for each of these depths through
// INSTANTIATE_TEST_SUITE_P.
const int AllDepths[] = {1, 4, 8, 16, 24, 32};

// Colours that survive every depth: at most two (1 bit) or sixteen
// (4, 8 bits) of them, with channels that 5 bits per channel keep.
uint32_t ExactColour(int index, int bits) {
    static const uint32_t pair[] = {0x000000, 0xFFFFFF};
    static const uint32_t level[] = {0, 66, 132, 255};
    // At 1 bit the colour alternates between black and white by the parity of the index.
    if (bits == 1) return pair[index % 2];
    const int i = index % 16;
    // Red, green and blue take levels chosen by i % 4, i / 4 and (i + 1) % 4; for example index 5
    // gives 66, 66 and 132, which is 0x424284.
    return (level[i % 4] << 16) | (level[i / 4] << 8) | level[(i + 1) % 4];
}

// The index x * 3 + y * 5 makes neighbouring pixels differ in both directions, so a transposed or
// shifted copy does not compare equal.
Bitmap Pattern(int w, int h, int bits) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, ExactColour(x * 3 + y * 5, bits));
    // The depth is set after filling, so the SaveToBmp call with no argument writes at this depth.
    b.SetBitsPerPixel(bits);
    return b;
}

// The ASSERTs stop this comparison at the first differing pixel and report its coordinates, while
// the calling test keeps running.
void ExpectSamePixels(const Bitmap& a, const Bitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

class PuzzleBmpDepth : public ::testing::TestWithParam<int> {};

TEST_P(PuzzleBmpDepth, WritesTheLayoutAndReadsItBack) {
    const int bits = GetParam();
    const Bitmap original = Pattern(13, 7, bits);
    const std::vector<uint8_t> stream = original.SaveToBmp();
    const uint8_t* s = stream.data();
    // The palette takes 4 bytes per entry and 2^bits entries, so 1 bit gives 8 bytes and 8 bits
    // give 1024; depths above 8 have no palette.
    const size_t table = bits <= 8 ? (size_t{4} << bits) : 0;
    EXPECT_EQ(s[0], 'B');
    EXPECT_EQ(s[1], 'M');
    // Offsets 2, 10, 14, 18, 22, 28 and 34 hold the file size, pixel data offset, info header
    // size, width, height, depth and image size.
    EXPECT_EQ(GetLE32(s, 2), stream.size());
    EXPECT_EQ(GetLE32(s, 10), 54 + table);
    EXPECT_EQ(GetLE32(s, 14), 40u);
    EXPECT_EQ(GetLE32(s, 18), 13u);
    EXPECT_EQ(GetLE32(s, 22), 7u);
    EXPECT_EQ(GetLE16(s, 28), bits);
    // Rows are padded to 4 bytes; for example 13 pixels at 24 bits is 39 bytes, stored as 40.
    EXPECT_EQ(GetLE32(s, 34), BmpRowSize(13, bits) * 7);
    EXPECT_EQ(stream.size(), 54 + table + BmpRowSize(13, bits) * 7);

    const Bitmap loaded = Bitmap::LoadFromBmp(stream);
    EXPECT_EQ(loaded.BitsPerPixel(), bits);
    ExpectSamePixels(loaded, original);
}

TEST_P(PuzzleBmpDepth, TurningLeftThenRightOrFourTimesRightGivesTheOriginal) {
    const int bits = GetParam();
    // Width 1 and width 33 exercise the packed-bit edge cases at low depth, and 5 by 3 gives an
    // odd square-free shape.
    for (auto [w, h] : {std::pair{13, 7}, std::pair{1, 9}, std::pair{33, 2}, std::pair{5, 3}}) {
        const Bitmap original = Pattern(w, h, bits);
        Bitmap turned = original;
        RotateBitmapLeft(turned);
        EXPECT_EQ(turned.Width(), h);
        EXPECT_EQ(turned.Height(), w);
        EXPECT_EQ(turned.BitsPerPixel(), bits);
        RotateBitmapRight(turned);
        ExpectSamePixels(turned, original);
        // After undoing the left turn, four right turns must return the picture to the same
        // pixels.
        for (int i = 0; i < 4; ++i) RotateBitmapRight(turned);
        ExpectSamePixels(turned, original);
    }
}

// Rows A B C over D E F turn clockwise into D A / E B / F C and
// anticlockwise into C F / B E / A D, at every depth.
TEST_P(PuzzleBmpDepth, TurnsTheSmallTableOfLettersBothWays) {
    const int bits = GetParam();
    Bitmap letters(3, 2);
    letters.SetBitsPerPixel(bits);
    // At 1 bit the letters alternate between black and white, so only their parity is checked;
    // other depths give each letter its own colour.
    auto colour = [bits](char letter) { return ExactColour(letter - 'A' + (bits == 1 ? 0 : 1), bits); };
    const char* rows[] = {"ABC", "DEF"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) letters.SetPixel(x, y, colour(rows[y][x]));

    // The expected rows are listed from top to bottom and hold two letters each.
    auto expect = [&](const Bitmap& b, std::vector<const char*> expected) {
        ASSERT_EQ(b.Width(), 2);
        ASSERT_EQ(b.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(b.Pixel(x, y), colour(expected[y][x])) << x << "," << y;
    };
    Bitmap right = letters;
    RotateBitmapRight(right);
    Bitmap left = letters;
    RotateBitmapLeft(left);
    expect(right, {"DA", "EB", "FC"});
    expect(left, {"CF", "BE", "AD"});
}

INSTANTIATE_TEST_SUITE_P(Depths, PuzzleBmpDepth, ::testing::ValuesIn(AllDepths));

TEST(PuzzleBmpRotation, UsesPaddedRowsOnBothSides) {
    // 5 x 3 at 24 bits: rows of 16 bytes in, 12 bytes out.
    EXPECT_EQ(BmpRowSize(5, 24), 16u);
    EXPECT_EQ(BmpRowSize(3, 24), 12u);
    Bitmap b(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.SetPixel(x, y, static_cast<uint32_t>(0x010203 * (y * 5 + x + 1)));
    const std::vector<uint8_t> turned = RotateBmpStream(b.SaveToBmp(24), TurnDirection::Clockwise);
    // The turned picture is 3 by 5: five rows of 12 bytes after the 54-byte headers.
    EXPECT_EQ(turned.size(), 54u + 12 * 5);
    const Bitmap loaded = Bitmap::LoadFromBmp(turned);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(loaded.Pixel(2 - y, x), b.Pixel(x, y));
}

TEST(PuzzleBmpRotation, PartlyUsedBytesKeepTheBitsTheyDoNotHold) {
    // A 3 x 1 picture at 1 bit turns into a 1 x 3 one; each target row uses
    // one bit of its byte and leaves the others as they were (zero).
    Bitmap b(3, 1);
    b.SetPixel(0, 0, 0xFFFFFF);
    b.SetPixel(1, 0, 0x000000);
    b.SetPixel(2, 0, 0xFFFFFF);
    const std::vector<uint8_t> stream = b.SaveToBmp(1);
    const std::vector<uint8_t> turned = RotateBmpStream(stream, TurnDirection::Anticlockwise);
    // At 1 bit each row pads to 4 bytes, so row r of the turned stream starts at offset + r * 4.
    const uint32_t offset = GetLE32(turned.data(), 10);
    // Anticlockwise: the top row becomes the left column read bottom to top,
    // so the bottom-up rows hold pixels 0, 1, 2 in that order.
    const uint8_t white = static_cast<uint8_t>(GetPackedIndex(stream.data() + offset, 0, 1) << 7);
    EXPECT_EQ(turned[offset + 0], white);
    // The black pixel has the other of the two palette indices.
    EXPECT_EQ(turned[offset + 4], static_cast<uint8_t>(white ^ 0x80));
    EXPECT_EQ(turned[offset + 8], white);
    for (size_t row = 0; row < 3; ++row) EXPECT_EQ(turned[offset + row * 4] & 0x7F, 0);
}

// 400 distinct colours exceed every palette, yet black and white must stay exact, and the
// near-black pixel must keep a blue channel of at most 0x0C.
TEST(PuzzleBmpStream, ManyColoursAtLowDepthTakeTheNearestOfAFixedTable) {
    Bitmap b(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) b.SetPixel(x, y, static_cast<uint32_t>((x * 12) << 16 | (y * 12) << 8 | 7));
    b.SetPixel(0, 0, 0x000000);
    b.SetPixel(19, 19, 0xFFFFFF);
    b.SetPixel(5, 5, 0x0A0A0A);
    for (int bits : {1, 4, 8}) {
        const Bitmap loaded = Bitmap::LoadFromBmp(b.SaveToBmp(bits));
        EXPECT_EQ(loaded.Pixel(0, 0), 0x000000u) << bits;
        EXPECT_EQ(loaded.Pixel(19, 19), 0xFFFFFFu) << bits;
        EXPECT_LE(loaded.Pixel(5, 5) & 0xFF, 0x0Cu) << bits;
    }
}

TEST(PuzzleBmpStream, ReadsTopDownRowsAndColourMasks) {
    Bitmap b(2, 2);
    b.SetPixel(0, 0, 0xFF0000);
    b.SetPixel(1, 1, 0x0000FF);
    // At 32 bits a row of two pixels is 8 bytes, so the rows start at 54 and 62.
    std::vector<uint8_t> s = b.SaveToBmp(32);
    // Stored top-down: negative height with the rows swapped.
    std::vector<uint8_t> flipped = s;
    // A height of -2 marks top-down storage; the cast writes its two's-complement bits.
    PutLE32(flipped, 22, static_cast<uint32_t>(-2));
    std::copy(s.begin() + 54, s.begin() + 62, flipped.begin() + 62);
    std::copy(s.begin() + 62, s.begin() + 70, flipped.begin() + 54);
    ExpectSamePixels(Bitmap::LoadFromBmp(flipped), b);

    // 16 bits with 5-6-5 masks behind the header.
    std::vector<uint8_t> masked(54 + 12 + 4 * 2, 0);
    masked[0] = 'B';
    masked[1] = 'M';
    PutLE32(masked, 10, 66);
    PutLE32(masked, 14, 40);
    PutLE32(masked, 18, 2);
    PutLE32(masked, 22, 2);
    PutLE16(masked, 28, 16);
    PutLE32(masked, 30, 3);
    PutLE32(masked, 54, 0xF800);
    PutLE32(masked, 58, 0x07E0);
    PutLE32(masked, 62, 0x001F);
    // Rows are bottom-up, so the first stored pixel is (0, 1).
    PutLE16(masked, 66, 0xF800);  // bottom-left red
    // The second row starts at 70 and its second pixel sits at 72, which is (1, 0).
    PutLE16(masked, 72, 0x07E0);  // top-right green
    const Bitmap loaded = Bitmap::LoadFromBmp(masked);
    EXPECT_EQ(loaded.Pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(loaded.Pixel(1, 0), 0x00FF00u);
}

TEST(PuzzleBmpStream, RefusesStreamsThatDoNotHoldTogether) {
    const std::vector<uint8_t> good = Pattern(7, 5, 24).SaveToBmp();
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> s = good;
        PutLE32(s, at, value);
        return s;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> notBmp = good;
    notBmp[0] = 'X';
    // The cases are: a stream one byte short, a wrong magic byte, a stream cut inside the header,
    // then single fields overwritten with a pixel offset, width, height, info header size,
    // compression or depth that cannot fit the stream.
    const std::vector<std::vector<uint8_t>> bad = {
        truncated,          notBmp,           std::vector<uint8_t>(good.begin(), good.begin() + 30),
        with(10, 1u << 30), with(10, 20),     with(18, 0),
        with(18, 1u << 31), with(22, 100000), with(18, 20000),
        with(14, 1u << 31), with(30, 1),      with(28, 0x0002),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_THROW(Bitmap::LoadFromBmp(bad[i]), std::runtime_error) << "case " << i;
        // Cases 9 (info header size) and 10 (compression) are checked only against the loader.
        if (i != 9 && i != 10) {
            EXPECT_THROW(RotateBmpStream(bad[i], TurnDirection::Clockwise), std::runtime_error) << i;
        }
    }
    // A null pointer with zero length must also throw rather than be read.
    EXPECT_THROW(Bitmap::LoadFromBmp(nullptr, 0), std::runtime_error);
}

}  // namespace
}  // namespace velmar
