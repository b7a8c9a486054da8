/*
 * Tests the display layer's picture decoders and its image archive. DIB decoding is checked across
 * headers, bit depths and run-length data, and malformed input must be rejected. JPEG pictures
 * made with libjpeg are decoded at full and reduced size, and damaged ones must not crash. The
 * archive is round-tripped, cut short, damaged and built by hand, and after any failed load the
 * list must be empty. Little-endian byte builders (Put16, Put32, InfoHeader, CoreHeader, Palette,
 * operator+) assemble every input, and the archive tests share a fixture whose list sits on a
 * display over a fake platform.
 */
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/Dib.h"
#include "display/DisplayErrors.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits little-endian, low byte first: 0x1234 gives 34 12; the casts drop any
// higher bits.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Four bytes little-endian, low half first: 0x11223344 gives 44 33 22 11.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The 40-byte header: size, width, height, one plane, bit count, compression, then image size, two
// resolutions, used colours and important colours. Only `used` is non-zero among the last five.
// Negative sizes pass through the cast as two's complement, which the top-down and negative-width
// cases rely on. Below, compression 1 marks 8-bit run-length, 2 marks 4-bit run-length and 3 marks
// bit fields.
Bytes InfoHeader(int w, int h, int bits, uint32_t compression, uint32_t used = 0) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, used);
    Put32(b, 0);
    return b;
}

// The 12-byte header has 16-bit width and height, so 65535 is the largest size it can state. It
// has no compression or colour-count fields.
Bytes CoreHeader(int w, int h, int bits) {
    Bytes b;
    Put32(b, 12);
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    return b;
}

// Takes the left side by value, so chains such as InfoHeader(...) + Palette(...) + Bytes{...}
// build a new buffer without touching their operands.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Colour table entries (B, G, R[, 0]).
Bytes Palette(std::initializer_list<uint32_t> rgbs, bool core = false) {
    // Each 0x00RRGGBB colour is written blue first. Core tables use three bytes per entry, info
    // tables four with a zero pad, so R becomes 00 00 FF 00.
    Bytes b;
    for (uint32_t c : rgbs) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c >> 16));
        if (!core) b.push_back(0);
    }
    return b;
}

// Colours in the same 0x00RRGGBB form that decoded pixels take, so one constant serves both as a
// palette entry and as an expected pixel.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;

// One decode case: a label for failure messages, the input bytes, the expected size and the pixels
// in row-major order.
struct DibCase {
    const char* what;
    Bytes data;
    int width, height;
    std::vector<uint32_t> pixels;  // top row first
};

// Worked case "1 bit, info header": each 3-pixel row takes one byte padded to four. Rows are
// stored bottom-up, so 0xA0 (bits 101) is the bottom row W K W and 0x40 (bits 010) is the top row
// K W K. In "8-bit run-length", 3,1 is three pixels of colour 1 and 0,0 ends the line. Then 0,3 is
// an absolute run of 2,1,2 padded to an even count, and 0,1 ends the picture.
TEST(DisplayDib, DecodesEveryLayout) {
    // Rows are stored bottom-up unless the height is negative; rows pad to 4 bytes.
    const DibCase cases[] = {
        {"1 bit, info header",
         InfoHeader(3, 2, 1, 0) + Palette({K, W}) + Bytes{0xA0, 0, 0, 0, 0x40, 0, 0, 0},
         3,
         2,
         {K, W, K, W, K, W}},
        {"1 bit, core header", CoreHeader(2, 1, 1) + Palette({R, G}, true) + Bytes{0x40, 0, 0, 0}, 2, 1, {R, G}},
        {"4 bits with a short used-colour table",
         InfoHeader(3, 1, 4, 0, 3) + Palette({R, G, B}) + Bytes{0x12, 0x00, 0, 0},
         3,
         1,
         {G, B, R}},
        {"8 bits, top-down",
         InfoHeader(2, -2, 8, 0, 2) + Palette({B, W}) + Bytes{1, 0, 0, 0, 0, 1, 0, 0},
         2,
         2,
         {W, B, B, W}},
        {"16 bits 5-5-5", InfoHeader(2, 1, 16, 0) + Bytes{0x00, 0x7C, 0x1F, 0x00}, 2, 1, {R, B}},
        {"16 bits 5-6-5 bit fields",
         InfoHeader(2, 1, 16, 3) + Bytes{0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0} +
             Bytes{0xE0, 0x07, 0xFF, 0xFF},
         2,
         1,
         {G, W}},
        {"24 bits", InfoHeader(1, 2, 24, 0) + Bytes{0xFF, 0, 0, 0, 0, 0, 0xFF, 0}, 1, 2, {R, B}},
        {"24 bits, core header", CoreHeader(2, 1, 24) + Bytes{0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0}, 2, 1, {G, W}},
        {"32 bits", InfoHeader(2, 1, 32, 0) + Bytes{0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0}, 2, 1, {R, B}},
        {"8-bit run-length",
         InfoHeader(4, 2, 8, 1, 3) + Palette({K, R, G}) + Bytes{3, 1, 0, 0, /* row 1: */ 0, 3, 2, 1, 2, 0, 0, 1},
         4,
         2,
         {G, R, G, K, R, R, R, K}},
        {"8-bit run-length with a delta",
         InfoHeader(3, 2, 8, 1, 2) + Palette({K, W}) + Bytes{0, 2, 1, 1, 2, 1, 0, 1},
         3,
         2,
         {K, W, W, K, K, K}},
        {"4-bit run-length",
         InfoHeader(4, 1, 4, 2, 3) + Palette({K, R, G}) + Bytes{3, 0x12, 0, 0, 0, 1},
         4,
         1,
         {R, G, R, K}},
        {"4-bit run-length, absolute run",
         InfoHeader(3, 1, 4, 2, 3) + Palette({K, R, G}) + Bytes{0, 3, 0x21, 0x20, 0, 1},
         3,
         1,
         {G, R, G}},
        // Runs and moves past the picture's edges are clipped, and data that
        // stops early leaves the rest of the picture in the first colour.
        {"run-length: a run longer than the row",
         InfoHeader(2, 1, 8, 1, 2) + Palette({K, W}) + Bytes{255, 1, 0, 1},
         2,
         1,
         {W, W}},
        {"run-length: an absolute run longer than the row",
         InfoHeader(1, 1, 8, 1, 2) + Palette({K, W}) + Bytes{0, 3, 1, 0, 1, 0, 0, 1},
         1,
         1,
         {W}},
        {"run-length: a delta past the bottom",
         InfoHeader(2, 2, 8, 1, 2) + Palette({K, W}) + Bytes{1, 1, 0, 2, 250, 250, 2, 1, 0, 0, 2, 1, 0, 1},
         2,
         2,
         {K, K, W, K}},
        {"run-length: no end marker", InfoHeader(2, 2, 8, 1, 2) + Palette({K, W}) + Bytes{2, 1}, 2, 2, {K, K, W, W}},
    };
    // A decode exception becomes a labelled failure and the loop moves on, so one broken layout
    // does not hide the others. A size mismatch stops the whole test through ASSERT.
    for (const auto& c : cases) {
        PictureData p;
        try {
            p = DecodeDib(c.data.data(), c.data.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        ASSERT_EQ(p.width, c.width) << c.what;
        ASSERT_EQ(p.height, c.height) << c.what;
        EXPECT_EQ(p.pixels, c.pixels) << c.what;
    }
}

TEST(DisplayDib, RejectsWhatItCannotRead) {
    // Several cases state sizes their few bytes cannot back: 60000 x 60000 from a two-byte end
    // marker, rows of 0x7FFFFFFF x 4 bytes (beyond 32 bits), and INT32_MIN, which has no positive
    // counterpart. Each must be refused.
    const std::pair<const char*, Bytes> cases[] = {
        {"other header size", Bytes{108, 0, 0, 0} + Bytes(104, 0)},
        {"short header", Bytes{40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0}},
        {"short rows", InfoHeader(2, 2, 24, 0) + Bytes(8, 0)},
        {"short colour table", InfoHeader(1, 1, 8, 0) + Bytes(16, 0)},
        {"bit count 2", InfoHeader(1, 1, 2, 0) + Bytes(64, 0)},
        {"run-length with 24 bits", InfoHeader(1, 1, 24, 1) + Bytes(64, 0)},
        {"unknown compression", InfoHeader(1, 1, 24, 7) + Bytes(64, 0)},
        {"huge run-length picture from a few bytes", InfoHeader(60000, 60000, 8, 1, 1) + Palette({K}) + Bytes{0, 1}},
        {"2^31 - 1 pixels square", InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0) + Bytes(64, 0)},
        {"negative width", InfoHeader(-4, 1, 24, 0) + Bytes(64, 0)},
        {"the lowest height there is", InfoHeader(1, INT32_MIN, 24, 0) + Bytes(64, 0)},
        {"a width whose rows overflow 32 bits", InfoHeader(0x7FFFFFFF, 1, 32, 0) + Bytes(64, 0)},
        {"core header of 65535 x 65535", CoreHeader(65535, 65535, 24) + Bytes(64, 0)},
        {"run-length: an absolute run past the end of the data",
         InfoHeader(4, 1, 8, 1, 2) + Palette({K, W}) + Bytes{0, 200, 1, 1, 1}},
        {"run-length: a delta cut short", InfoHeader(4, 1, 8, 1, 2) + Palette({K, W}) + Bytes{0, 2, 1}},
        {"empty", Bytes{}},
    };
    // Only EInvalidGraphic with this exact message passes; any other exception type escapes the
    // loop and fails the test.
    for (const auto& [what, data] : cases) {
        try {
            DecodeDib(data.data(), data.size());
            ADD_FAILURE() << what << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "DIB is invalid") << what;
        }
    }
}

// Millions of runs past the end of one row: each costs its two bytes and
// the column never wraps.
TEST(DisplayDib, RunsFarPastTheRowCostNoMoreThanTheirBytes) {
    // Runs of 255 pixels of colour 255, past the two-colour table: black.
    const Bytes data = InfoHeader(1, 2, 8, 1, 2) + Palette({R, W}) + Bytes(18'000'000, 255) + Bytes{0, 0, 1, 1, 0, 1};
    // The bytes of 255 form 9,000,000 runs of 255 pixels of index 255 on the one-pixel bottom row,
    // clipped each time. Then 0,0 ends the line, 1,1 puts colour 1 on the top row, and 0,1 ends.
    // Index 255 lies past the two-entry table, so the bottom pixel is K.
    const PictureData p = DecodeDib(data.data(), data.size());
    ASSERT_EQ(p.width, 1);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.pixels, (std::vector<uint32_t>{W, K}));
}

TEST(DisplayDib, EncodedPicturesDecodeToThemselves) {
    // Three bytes per pixel gives 15 bytes per row, padded to 16 in the DIB, so this checks that
    // the encoder writes the padding and the decoder skips it.
    const PictureData p = testing::GradientPicture(5, 3);  // 15-byte rows: padded
    const Bytes dib = EncodeDib24(p);
    const PictureData back = DecodeDib(dib.data(), dib.size());
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.pixels, p.pixels);
}

// A small JPEG made with libjpeg itself.
Bytes EncodeJpeg(const PictureData& p, bool grey = false) {
    // Compresses into a memory buffer that libjpeg allocates. Quality 95 keeps colours close
    // enough for the small tolerances below. In grey mode only the blue byte of each pixel is
    // written, as the single component.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Sized for three components even in grey mode, where only the first `width` bytes are filled.
    std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < p.width; ++x) {
            // next_scanline counts the rows already written, so rows go top to bottom and the loop
            // ends when it reaches the height.
            const uint32_t c = p.At(x, static_cast<int>(cinfo.next_scanline));
            if (grey) {
                row[x] = static_cast<uint8_t>(c);
            } else {
                row[3 * x] = static_cast<uint8_t>(c >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copies the output before the compressor is destroyed. The buffer from jpeg_mem_dest is then
    // released with free.
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

// Compares blue, green and red separately and ignores the top byte. For example, 0xC08040 against
// 0xC28542 differs by 2, 5 and 2, so it passes with a tolerance of 6.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST(DisplayJpeg, DecodesFullAndScaledAndRejectsDamage) {
    const PictureData flat = testing::FlatPicture(32, 16, 0xC08040);
    const Bytes jpeg = EncodeJpeg(flat);
    const PictureData full = DecodeJpeg(jpeg.data(), jpeg.size());
    ASSERT_EQ(full.width, 32);
    ASSERT_EQ(full.height, 16);
    EXPECT_TRUE(Near(full.At(10, 10), 0xC08040, 6)) << std::hex << full.At(10, 10);
    // A divisor of 4 turns 32 x 16 into 8 x 4. The flat colour should survive the downscale within
    // the same tolerance.
    const PictureData quarter = DecodeJpegScaled(jpeg.data(), jpeg.size(), 4);
    EXPECT_EQ(quarter.width, 8);
    EXPECT_EQ(quarter.height, 4);
    EXPECT_TRUE(Near(quarter.At(1, 1), 0xC08040, 6));
    const Bytes grey = EncodeJpeg(testing::FlatPicture(8, 8, 0x808080), true);
    const PictureData greyPicture = DecodeJpeg(grey.data(), grey.size());
    EXPECT_TRUE(Near(greyPicture.At(3, 3), 0x808080, 3));
    // The puzzle's cutter takes decoded pictures without clearing this byte.
    for (const PictureData* picture : {&full, &quarter, &greyPicture})
        for (uint32_t p : picture->pixels) ASSERT_EQ(p >> 24, 0u) << std::hex << p;

    // A divisor of 3 must be refused with invalid_argument rather than decoded.
    EXPECT_THROW(DecodeJpegScaled(jpeg.data(), jpeg.size(), 3), std::invalid_argument);
    const Bytes garbage{0xFF, 0xD8, 0x12, 0x34, 0x56};
    EXPECT_THROW(DecodeJpeg(garbage.data(), garbage.size()), std::runtime_error);
    // Zero length with a valid pointer must throw, not read the bytes behind it.
    EXPECT_THROW(DecodeJpeg(jpeg.data(), 0), std::runtime_error);
    // Cut short anywhere: an error or a picture, never a crash.
    for (size_t n = 1; n < jpeg.size(); n += 7) {
        // Prefixes grow by 7 bytes. A runtime_error is accepted, but any other exception or a
        // crash fails the test.
        try {
            DecodeJpeg(jpeg.data(), n);
        } catch (const std::runtime_error&) {}
    }
}

// A JPEG whose frame header claims other dimensions than its data holds.
Bytes WithDeclaredSize(Bytes jpeg, int width, int height) {
    // Walks the segments after the two-byte start marker. Each segment is FF, a marker byte, then
    // a big-endian length that counts itself, so the next one starts at i + 2 + length. Requiring
    // i + 9 < size keeps bytes up to i + 8 readable.
    for (size_t i = 2; i + 9 < jpeg.size(); i += 2 + jpeg[i + 2] * 256u + jpeg[i + 3]) {
        if (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1 || jpeg[i + 1] == 0xC2) {
            // In a C0, C1 or C2 frame header, the precision byte at i + 4 is followed by
            // big-endian height and then width.
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
    }
    // With no frame header, the bytes come back unchanged after the failure is recorded.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A picture claiming more pixels than its bytes could describe is refused
// before anything is allocated for it.
TEST(DisplayJpeg, RefusesDeclaredSizesItsDataCannotHold) {
    const Bytes jpeg = EncodeJpeg(testing::FlatPicture(16, 8, 0x4080C0));
    // Each claimed size belongs to a 16 x 8 picture. The decoder must name "unsupported picture
    // size" instead of allocating for it.
    for (const auto& [w, h] : {std::pair{20000, 20000}, std::pair{65500, 65500}, std::pair{20000, 2000}}) {
        const Bytes claimed = WithDeclaredSize(jpeg, w, h);
        try {
            DecodeJpeg(claimed.data(), claimed.size());
            ADD_FAILURE() << w << "x" << h << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("unsupported picture size"), std::string::npos) << e.what();
        }
    }
    // Declared a little larger than its data: the missing rows come out grey.
    const Bytes taller = WithDeclaredSize(jpeg, 16, 64);
    // A claim of 16 x 64, only eight times the real rows, still decodes, at the declared height.
    EXPECT_EQ(DecodeJpeg(taller.data(), taller.size()).height, 64);
}

// --- the archive ------------------------------------------------------------------

struct DisplayArchiveTest : ::testing::Test {
    // Members start in declaration order, so the platform exists before the display that takes it,
    // and the display before the list that points at it.
    testing::FakePlatform platform;
    TDXDraw display{platform};
    TDXImageList list{&display};
};

// An archive holding an image with every property set, one with defaults,
// and one unnamed.
Bytes SampleArchive() {
    // The first item sets every property, the second only a name and picture, the third only a
    // picture. A colour-table entry is also set so that the table's round trip is checked.
    TPictureCollection images;
    auto& a = images.Add();
    a.SetName("piece01");
    PictureData sheet = testing::GradientPicture(23, 5);
    a.SetPicture(sheet);
    a.SetPatternWidth(4);
    a.SetPatternHeight(3);
    a.SetSkipWidth(1);
    a.SetSkipHeight(2);
    a.SetSystemMemory(true);
    a.SetTransparent(false);
    a.SetTransparentColor(0x00FF00FF);
    auto& b = images.Add();
    b.SetName("Mouse");
    b.SetPicture(testing::FlatPicture(3, 2, 0x102030));
    images.Add().SetPicture(testing::FlatPicture(1, 1, 0xFFFFFF));
    images.ColorTable[5] = 77;
    return images.SaveToMemory();
}

TEST_F(DisplayArchiveTest, RoundTripKeepsEveryPropertyAndPixel) {
    const Bytes bytes = SampleArchive();
    ASSERT_GE(bytes.size(), 8u);
    // These are the same three leading bytes that RawArchive writes by hand.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 10);
    EXPECT_EQ(bytes[2], 0);
    // The display is initialized before loading, which the pattern count below depends on.
    display.Initialize();
    auto& items = list.Items();
    items.LoadFromMemory(bytes);
    ASSERT_EQ(items.Count(), 3);
    // "PIECE01" and "mouse" find items saved as "piece01" and "Mouse", so lookup by name ignores
    // case.
    auto& a = items.Find("PIECE01");
    EXPECT_EQ(a.Index(), 0);
    EXPECT_EQ(a.PatternWidth(), 4);
    EXPECT_EQ(a.PatternHeight(), 3);
    EXPECT_EQ(a.SkipWidth(), 1);
    EXPECT_EQ(a.SkipHeight(), 2);
    EXPECT_TRUE(a.SystemMemory());
    EXPECT_FALSE(a.Transparent());
    EXPECT_EQ(a.TransparentColor(), 0x00FF00FFu);
    EXPECT_EQ(a.Picture().pixels, testing::GradientPicture(23, 5).pixels);
    EXPECT_EQ(a.PatternCount(), 4);  // made at once: the display is up
    auto& b = items.Find("mouse");
    // An item saved with only a name and picture reads back transparent, with colour 0 and pattern
    // width 0.
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.TransparentColor(), 0u);
    EXPECT_EQ(b.PatternWidth(), 0);
    EXPECT_EQ(b.Picture().At(2, 1), 0x102030u);
    EXPECT_EQ(items[2].Name(), "");
    EXPECT_EQ(items.ColorTable[5], 77);
    // Drawn as the picture converted to 565.
    TDirectDrawSurface dst;
    dst.SetSize(3, 2);
    // Drawing the flat 3 x 2 picture onto a surface of the same size should give each pixel the
    // 565 form of its colour.
    b.Draw(dst, 0, 0, 0);
    EXPECT_EQ(dst.Pixel(1, 1), RgbTo565(0x102030));
}

TEST_F(DisplayArchiveTest, EveryTruncationIsAnErrorAndLeavesTheListEmpty) {
    const Bytes bytes = SampleArchive();
    // Every prefix, including the empty one, must fail with one of the two error types. An item is
    // added first, so a count of 0 afterwards proves that a failed load clears the list.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        list.Items().Add();
        try {
            list.Items().LoadFromMemory(cut);
            ADD_FAILURE() << "no error at " << n;
        } catch (const EStreamError&) {
        } catch (const EInvalidGraphic&) {}
        ASSERT_EQ(list.Items().Count(), 0) << n;
    }
}

TEST_F(DisplayArchiveTest, DamagedBytesNeverCrash) {
    const Bytes bytes = SampleArchive();
    // Every byte of the structure (not the pixels) set to a few hostile values.
    for (size_t i = 0; i < std::min<size_t>(bytes.size(), 1400); ++i) {
        for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
            Bytes bad = bytes;
            bad[i] = v;
            try {
                list.Items().LoadFromMemory(bad);
            } catch (const std::runtime_error&) {
                EXPECT_EQ(list.Items().Count(), 0);
            }
        }
    }
}

TEST_F(DisplayArchiveTest, FileErrorsAndUnknownGraphicClasses) {
    list.Items().Add().SetName("kept");
    try {
        // A file that cannot be opened throws before the list is touched, so the "kept" item
        // survives.
        list.Items().LoadFromFile("/nonexistent/velmar.dxg");
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/velmar.dxg");
    }
    EXPECT_EQ(list.Items().Count(), 1) << "a file that cannot be opened clears nothing";
    Bytes notAnArchive{'P', 'K', 3, 4, 0, 0};
    try {
        // A stream that does not begin like an archive is refused with "Invalid stream format".
        list.Items().LoadFromMemory(notAnArchive);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Invalid stream format");
    }

    // Hand-made items: an unknown class (left empty), a JPEG, a platform bitmap,
    // and a colour stored as an identifier.
    auto withClass = [](const std::string& cls, const Bytes& data) {
        // A picture's data starts with its class name, prefixed by a one-byte length.
        Bytes b{static_cast<uint8_t>(cls.size())};
        b.insert(b.end(), cls.begin(), cls.end());
        return b + data;
    };
    auto prefixed = [](const Bytes& data) {
        // JPEG and bitmap data carry a 32-bit little-endian length before their bytes.
        Bytes b;
        Put32(b, static_cast<uint32_t>(data.size()));
        return b + data;
    };
    const Bytes jpeg = EncodeJpeg(testing::FlatPicture(16, 8, 0x4080C0));
    // A minimal bitmap file: "BM", a zero file size and reserved word, then pixel data at offset
    // 54 (14-byte file header plus 40-byte info header). The pixel bytes 30 20 10 are blue, green
    // and red, hence 0x102030 below.
    Bytes bmp{'B', 'M'};
    Put32(bmp, 0);
    Put32(bmp, 0);
    Put32(bmp, 54);
    bmp = bmp + InfoHeader(1, 1, 24, 0) + Bytes{0x30, 0x20, 0x10, 0};
    TComponentStream stream;
    stream.resourceName = "TPICTURECOLLECTIONCOMPONENT";
    stream.className = "TPictureCollectionComponent";
    TStreamValue listValue;
    listValue.tag = vaCollection;
    // The colour is stored as an identifier rather than a number; the test expects it to read as
    // 0xFF00FF.
    TStreamValue ident;
    ident.tag = vaIdent;
    ident.text = "clFuchsia";
    listValue.items.push_back(
        {{"Name", StringValue("meta")}, {"Picture.Data", BinaryValue(withClass("TMetafile", Bytes{1, 2, 3}))}});
    listValue.items.push_back({{"Name", StringValue("photo")},
                               {"Picture.Data", BinaryValue(withClass("TJPEGImage", prefixed(jpeg)))},
                               {"TransparentColor", ident}});
    listValue.items.push_back(
        {{"Name", StringValue("bitmap")}, {"Picture.Data", BinaryValue(withClass("TBitmap", prefixed(bmp)))}});
    stream.properties.push_back({"List", listValue});
    list.Items().LoadFromMemory(WriteComponentStream(stream));
    ASSERT_EQ(list.Items().Count(), 3);
    // The unknown TMetafile class leaves the item with an empty picture instead of failing the
    // load.
    EXPECT_TRUE(list.Items().Find("meta").Picture().Empty());
    const auto& photo = list.Items().Find("photo");
    EXPECT_EQ(photo.Picture().width, 16);
    EXPECT_TRUE(Near(photo.Picture().At(4, 4), 0x4080C0, 6));
    EXPECT_EQ(photo.TransparentColor(), 0xFF00FFu);
    EXPECT_EQ(list.Items().Find("bitmap").Picture().At(0, 0), 0x102030u);
}

// An archive written byte by byte, to say what the writer never would.
struct RawArchive {
    // Writes the three leading bytes, the resource name ended by a zero byte, the 16-bit 0x1030, a
    // zero 32-bit word and "TPF0". The class name and an empty name follow.
    Bytes b{0xFF, 10, 0};
    RawArchive() {
        const std::string head = "TPICTURECOLLECTIONCOMPONENT";
        b.insert(b.end(), head.begin(), head.end());
        b.push_back(0);
        Put16(b, 0x1030);
        Put32(b, 0);
        for (char c : std::string("TPF0")) b.push_back(static_cast<uint8_t>(c));
        Name("TPictureCollectionComponent");
        Name("");
    }
    // A one-byte length, then the text, so text longer than 255 characters would wrap the length.
    RawArchive& Name(const std::string& text) {
        b.push_back(static_cast<uint8_t>(text.size()));
        b.insert(b.end(), text.begin(), text.end());
        return *this;
    }
    RawArchive& Add(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    RawArchive& U32(uint32_t v) {
        Put32(b, v);
        return *this;
    }
    // One item holding only a picture of the given class and data.
    RawArchive& PictureItem(const std::string& cls, const Bytes& data) {
        // One "List" property holding a collection with one item, whose only property is a binary
        // "Picture.Data".
        Name("List").Add({vaCollection, vaList}).Name("Picture.Data").Add({vaBinary});
        // The binary length counts the class name's length byte, the name and the data. "TDIB"
        // with a 40-byte header and 4 pixel bytes gives 1 + 4 + 44 = 49.
        U32(static_cast<uint32_t>(1 + cls.size() + data.size())).Name(cls).Add(data);
        return Add({0, 0, 0, 0});  // end of item, of list, of properties, no children
    }
};

TEST_F(DisplayArchiveTest, HugeLengthsAndCountsAndImpossiblePicturesAreErrors) {
    // 20000 empty items take about 40 KB. Loading them must fail rather than create that many
    // items from so little data.
    Bytes manyItems{vaCollection};
    for (int i = 0; i < 20000; ++i) manyItems.insert(manyItems.end(), {vaList, 0});
    manyItems.push_back(0);
    // A thousand list tags opened and never closed, to test nesting depth.
    const Bytes deepList(1000, vaList);
    auto lengthFirst = [](uint32_t n, const Bytes& rest) {
        Bytes b;
        Put32(b, n);
        return b + rest;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"colour table of 4 GiB",
         RawArchive().Name("List.ColorTable").Add({vaBinary}).U32(0xFFFFFFFF).Add(Bytes(16, 0)).b},
        {"a name of 4 GiB", RawArchive()
                                .Name("List")
                                .Add({vaCollection, vaList})
                                .Name("Name")
                                .Add({vaLString})
                                .U32(0xFFFFFFFF)
                                .Add(Bytes(16, 'a'))
                                .b},
        {"a wide name of 2^31 characters", RawArchive()
                                               .Name("List")
                                               .Add({vaCollection, vaList})
                                               .Name("Name")
                                               .Add({vaWString})
                                               .U32(0x80000000)
                                               .Add(Bytes(16, 'a'))
                                               .b},
        {"twenty thousand items from forty kilobytes", RawArchive().Name("List").Add(manyItems).Add({0, 0}).b},
        {"lists nested a thousand deep", RawArchive().Name("Deep").Add(deepList).b},
        {"a bitmap of 4 GiB", RawArchive().PictureItem("TBitmap", lengthFirst(0xFFFFFFF0, Bytes(32, 0))).b},
        {"a JPEG of 4 GiB", RawArchive().PictureItem("TJPEGImage", lengthFirst(0xFFFFFFF0, Bytes(32, 0))).b},
        {"a DIB of 2^31 - 1 pixels square",
         RawArchive().PictureItem("TDIB", InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0)).b},
        {"a run-length DIB of 60000 x 60000",
         RawArchive().PictureItem("TDIB", InfoHeader(60000, 60000, 8, 1, 1) + Palette({K}) + Bytes{0, 1}).b},
        {"a DIB with a run past the end of its data",
         RawArchive().PictureItem("TDIB", InfoHeader(4, 1, 8, 1, 1) + Palette({K}) + Bytes{0, 200, 1}).b},
    };
    for (const auto& [what, bytes] : cases) {
        // A fresh "old" item before each load shows that each failure empties the list.
        list.Items().Add().SetName("old");
        try {
            list.Items().LoadFromMemory(bytes);
            ADD_FAILURE() << what << ": no error";
        } catch (const EStreamError&) {
        } catch (const EInvalidGraphic&) {}
        EXPECT_EQ(list.Items().Count(), 0) << what;
    }
    // The same archive with an honest picture reads: the cases fail for what they say.
    list.Items().LoadFromMemory(RawArchive().PictureItem("TDIB", InfoHeader(1, 1, 24, 0) + Bytes{1, 2, 3, 0}).b);
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0].Picture().At(0, 0), 0x030201u);
}

}  // namespace
}  // namespace velmar
