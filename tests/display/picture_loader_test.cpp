/*
 * Checks the picture loader against JPEGs and PNGs built in memory. Each case paints a blue
 * picture with a red top-left quarter, encodes it and may add an EXIF orientation segment, then
 * checks what ReadPictureHeader and DecodeFittedPicture give back. Colours sampled an eighth in
 * from the corners show whether the picture came out upright after scaling and turning. Byte-level
 * edits to segment lengths, frame sizes and EXIF fields check two rules: oversize, cut, damaged or
 * unknown input throws PictureUnreadable, and bad orientation data falls back to 1.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "display/AreaResample.h"
#include "display/Jpeg.h"
#include "display/Orientation.h"
#include "display/PictureLoader.h"
#include "display/Png.h"
#include "support/JpegWriter.h"

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kRed = 0xE01010, kBlue = 0x1020D0;

// Blue with a red block over the stored picture's top-left quarter.
PictureData MarkedPicture(int width, int height) {
    PictureData p;
    p.width = width;
    p.height = height;
    // Widened to size_t before multiplying, so the pixel count is not computed in int.
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.At(x, y) = (x < width / 2 && y < height / 2) ? kRed : kBlue;
    return p;
}

// Loose thresholds, because JPEG encoding and area averaging shift colours: a pixel counts as red
// when its top colour byte is high and its low byte is low, and as blue the other way round.
bool IsRed(uint32_t p) { return (p >> 16 & 0xFF) > 160 && (p & 0xFF) < 90; }
bool IsBlue(uint32_t p) { return (p & 0xFF) > 160 && (p >> 16 & 0xFF) < 90; }

// The APP1 segment WithExifOrientation puts after the start-of-image marker.
Bytes ExifSegment(int orientation) {
    const Bytes bare{0xFF, 0xD8};
    const Bytes with = testing::WithExifOrientation(bare, orientation);
    // Drops the two start-of-image bytes, leaving only the segment, ready for WithSegment to place
    // in another file.
    return Bytes(with.begin() + 2, with.end());
}

Bytes WithSegment(Bytes jpeg, const Bytes& segment) {
    // Offset 2 is just past the start-of-image marker, so the segment comes ahead of every other
    // one.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

Bytes MarkedJpeg(int width, int height, int orientation) {
    const Bytes jpeg = testing::EncodeJpeg(MarkedPicture(width, height), 92);
    // Orientation 1 is the upright default, so the plain encoding is returned with no EXIF segment
    // added.
    return orientation == 1 ? jpeg : testing::WithExifOrientation(jpeg, orientation, orientation % 2 == 0);
}

// Where the stored top-left corner shows once upright: 0 top-left,
// 1 top-right, 2 bottom-right, 3 bottom-left.
int CornerShown(int orientation) {
    static constexpr int kCorner[9] = {0, 0, 1, 2, 3, 0, 1, 2, 3};
    return kCorner[orientation];
}

uint32_t NearCorner(const PictureData& p, int corner) {
    // Sampling an eighth in from each edge keeps the point inside its quarter and away from the
    // red/blue border that compression and resampling blur; for 640x480 and corner 2 this reads
    // (559, 419).
    const int x = p.width / 8, y = p.height / 8;
    const int cx = (corner == 1 || corner == 2) ? p.width - 1 - x : x;
    const int cy = (corner == 2 || corner == 3) ? p.height - 1 - y : y;
    return p.At(cx, cy);
}

TEST(PictureFit, ShrinksToTheLargestSizeThatFitsTheBoardKeepingProportions) {
    struct Case {
        int w, h, W, H;
    };
    // Each case is a source size and its expected fit in 640x480, scaled by whichever side is
    // tighter. 641x480 gives 480*640/641 = 479.25, kept as 479, and a 900x600 upright picture
    // gives 426.67, kept as 427 in the next test, so sizes are rounded to the nearest. 30000x10
    // would round to 0 but stays at 1, and 100x50, which already fits, is not enlarged.
    for (const Case c : {Case{4000, 3000, 640, 480}, Case{3000, 4000, 360, 480}, Case{5120, 2880, 640, 360},
                         Case{2560, 1600, 640, 400}, Case{640, 480, 640, 480}, Case{100, 50, 100, 50},
                         Case{641, 480, 640, 479}, Case{30000, 10, 640, 1}}) {
        const PictureSize fitted = FitWithin({c.w, c.h}, 640, 480);
        EXPECT_EQ(fitted, (PictureSize{c.W, c.H})) << c.w << "x" << c.h;
    }
}

// Sizes and orientations: the fitted size, and the marked corner where an
// upright picture shows it, through the decoder's scaling, the area filter
// and the turn.
TEST(PictureLoader, DecodesUprightAndFittedToTheBoard) {
    struct Case {
        int w, h, orientation, W, H;
    };
    // Orientations 5 to 8 swap width and height, so 400x300 at 6 is fitted as 300x400, and
    // 1024x768 at 6 or 8 becomes 768x1024, then 360x480.
    for (const Case c : {Case{400, 300, 1, 400, 300}, Case{400, 300, 6, 300, 400}, Case{800, 600, 1, 640, 480},
                         Case{2000, 1000, 3, 640, 320}, Case{1024, 768, 6, 360, 480}, Case{1024, 768, 8, 360, 480},
                         Case{960, 720, 2, 640, 480}, Case{960, 720, 4, 640, 480}, Case{600, 900, 5, 640, 427},
                         Case{600, 900, 7, 640, 427}, Case{640, 480, 6, 360, 480}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " orientation " + std::to_string(c.orientation));
        const Bytes jpeg = MarkedJpeg(c.w, c.h, c.orientation);
        const PictureHeader header = ReadPictureHeader(jpeg.data(), jpeg.size());
        EXPECT_EQ(header.orientation, c.orientation);
        const PictureData picture = DecodeFittedPicture(jpeg.data(), jpeg.size(), 640, 480);
        ASSERT_EQ(picture.width, c.W);
        ASSERT_EQ(picture.height, c.H);
        const int corner = CornerShown(c.orientation);
        EXPECT_TRUE(IsRed(NearCorner(picture, corner))) << std::hex << NearCorner(picture, corner);
        // The opposite corner, two steps round, must stay blue, so a picture red everywhere or
        // turned the wrong way fails.
        EXPECT_TRUE(IsBlue(NearCorner(picture, (corner + 2) % 4))) << std::hex << NearCorner(picture, (corner + 2) % 4);
        // Every pixel must carry a zero top byte, so results are plain 0x00RRGGBB values.
        for (uint32_t p : picture.pixels) ASSERT_EQ(p >> 24, 0u);
        // Decoded again, the same pixels: a saved game's pieces are cut from them.
        EXPECT_EQ(DecodeFittedPicture(jpeg.data(), jpeg.size(), 640, 480).pixels, picture.pixels);
    }
}

TEST(PictureLoader, APictureThatFitsIsUsedExactlyAsDecoded) {
    const Bytes jpeg = testing::EncodeJpeg(MarkedPicture(640, 480), 75);
    const PictureData exact = DecodeJpeg(jpeg.data(), jpeg.size());
    // 640x480 already fits, so the fitted result must equal the plain decode with no resampling
    // step changing it.
    EXPECT_EQ(DecodeFittedPicture(jpeg.data(), jpeg.size(), 640, 480).pixels, exact.pixels);
    // Thumbnails of such pictures still come from a quarter-size decode.
    EXPECT_EQ(DecodeThumbnailSource(jpeg.data(), jpeg.size(), 128, 128).pixels,
              DecodeJpegScaled(jpeg.data(), jpeg.size(), 4).pixels);
}

TEST(PictureLoader, ReadsPngPicturesWithTheSameFit) {
    const Bytes small = EncodePng(MarkedPicture(300, 200), {});
    const PictureData exact = DecodeFittedPicture(small.data(), small.size(), 640, 480);
    // PNG is lossless, so a picture that fits must come back bit for bit.
    EXPECT_EQ(exact.pixels, MarkedPicture(300, 200).pixels);
    const Bytes large = EncodePng(MarkedPicture(1500, 2000), {});
    const PictureData fitted = DecodeFittedPicture(large.data(), large.size(), 640, 480);
    // 1500x2000 is bound by its height: 480/2000 = 0.24 gives 360x480.
    ASSERT_EQ(fitted.width, 360);
    ASSERT_EQ(fitted.height, 480);
    // Exact colours here, unlike the JPEG cases: the samples lie inside flat areas, where
    // averaging over the covered area leaves the colour unchanged.
    EXPECT_EQ(NearCorner(fitted, 0), kRed);
    EXPECT_EQ(NearCorner(fitted, 2), kBlue);
}

TEST(AreaResample, AveragesExactlyTheAreaEachPixelCovers) {
    PictureData row{3, 2, {0x000000, 0x5A5A5A, 0xB4B4B4, 0x000000, 0x5A5A5A, 0xB4B4B4}};
    // 0, 90, 180 over three pixels into two: (2*0 + 90) / 3 and (90 + 2*180) / 3.
    EXPECT_EQ(AreaResample(row, 2, 1).pixels, (std::vector<uint32_t>{0x1E1E1E, 0x969696}));
    PictureData checker{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    // Each channel averages to 510/4 = 127.5 and comes out 0x80, so the halfway value rounds up.
    EXPECT_EQ(AreaResample(checker, 1, 1).pixels, (std::vector<uint32_t>{0x808080}));
    // The same size in and out leaves every pixel untouched.
    EXPECT_EQ(AreaResample(checker, 2, 2).pixels, checker.pixels);
    // This pair of sizes is refused when the resampler is built, as an invalid argument, before
    // any picture is involved.
    EXPECT_THROW(AreaResampler(2, 2, 3, 1), std::invalid_argument);
}

TEST(PictureLoader, RefusesWhatCannotBeUsedSafely) {
    const Bytes jpeg = testing::EncodeJpeg(MarkedPicture(64, 48), 90);
    // Sizes beyond the limits are refused from the header, before any pixel.
    auto declared = [&](int w, int h) {
        Bytes b = jpeg;
        // Walks the segments from just after start-of-image. Bytes i+2 and i+3 hold each segment's
        // big-endian length, which counts itself but not the two marker bytes, so the next marker
        // is at i + 2 + length. The i + 9 bound keeps the frame header's size bytes in range.
        for (size_t i = 2; i + 9 < b.size(); i += 2 + b[i + 2] * 256u + b[i + 3])
            if (b[i + 1] == 0xC0) {
                b[i + 5] = static_cast<uint8_t>(h >> 8), b[i + 6] = static_cast<uint8_t>(h);
                b[i + 7] = static_cast<uint8_t>(w >> 8), b[i + 8] = static_cast<uint8_t>(w);
            }
        return b;
    };
    for (const auto& [w, h] : {std::pair{40000, 100}, std::pair{12000, 9000}, std::pair{100, 65000}}) {
        const Bytes giant = declared(w, h);
        EXPECT_THROW(ReadPictureHeader(giant.data(), giant.size()), PictureUnreadable) << w << "x" << h;
        // The full decode must refuse the same bytes, not only the header read.
        EXPECT_THROW(DecodeFittedPicture(giant.data(), giant.size(), 640, 480), PictureUnreadable);
    }
    // Cut short (the decoder would fill the rest with grey), or damaged.
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
    EXPECT_THROW(DecodeFittedPicture(cut.data(), cut.size(), 640, 480), PictureUnreadable);
    Bytes damaged = jpeg;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i) damaged[i] = 0xFF;
    EXPECT_THROW(DecodeFittedPicture(damaged.data(), damaged.size(), 640, 480), PictureUnreadable);
    const Bytes png = EncodePng(MarkedPicture(64, 48), {});
    const Bytes cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    EXPECT_THROW(DecodeFittedPicture(cutPng.data(), cutPng.size(), 640, 480), PictureUnreadable);
    // Empty input, a GIF signature, and a start-of-image marker followed by a lone 0xFF with
    // nothing after it.
    for (const Bytes& other : {Bytes{}, Bytes{'G', 'I', 'F', '8', '9', 'a'}, Bytes{0xFF, 0xD8, 0xFF}})
        EXPECT_THROW(DecodeFittedPicture(other.data(), other.size(), 640, 480), PictureUnreadable);
}

TEST(PictureLoader, IgnoresDamagedOrAbsurdExif) {
    const Bytes plain = testing::EncodeJpeg(MarkedPicture(64, 48), 90);
    Bytes badValue = ExifSegment(6);
    // Offset 10 skips the marker, the length and the six-byte Exif header to reach the TIFF
    // header, as WithExifOrientation lays it out. The next 8 skip that header, 2 skip the entry
    // count and 8 skip the entry's tag, type and count, landing on its value.
    badValue[10 + 8 + 2 + 8] = 77;  // orientation 77
    Bytes wrongOffset = ExifSegment(6);
    // Byte 4 of the TIFF header starts the offset of the first directory.
    wrongOffset[10 + 4] = 0xF0;  // first directory far beyond the block
    Bytes cutShort = ExifSegment(6);
    cutShort.resize(cutShort.size() - 12);
    // Byte 3 is the low byte of the segment length, which excludes the two marker bytes; rewriting
    // it keeps the length matching the shortened segment.
    cutShort[3] = static_cast<uint8_t>(cutShort.size() - 2);
    // The last segment is an APP1 of length 8 holding only the Exif header, with no TIFF data
    // after it.
    for (const Bytes& segment : {badValue, wrongOffset, cutShort, Bytes{0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0}}) {
        const Bytes jpeg = WithSegment(plain, segment);
        // Every bad segment falls back to orientation 1 instead of failing, and the picture still
        // decodes unturned, red at the top-left.
        EXPECT_EQ(ReadPictureHeader(jpeg.data(), jpeg.size()).orientation, 1);
        const PictureData picture = DecodeFittedPicture(jpeg.data(), jpeg.size(), 640, 480);
        EXPECT_EQ(picture.width, 64);
        EXPECT_TRUE(IsRed(NearCorner(picture, 0)));
    }
}

}  // namespace
}  // namespace velmar
