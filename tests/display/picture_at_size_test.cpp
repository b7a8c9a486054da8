// Players' pictures decoded at a chosen size, as the sharp look asks for
// them: a multiple of the board's fitted picture.
#include <cmath>
#include <gtest/gtest.h>

#include "display/AreaResample.h"
#include "display/Jpeg.h"
#include "display/Orientation.h"
#include "display/PictureLoader.h"
#include "support/JpegWriter.h"

namespace velmar {
namespace {

using testing::EncodeJpeg;
using testing::WithExifOrientation;

// Smooth colours with a bright mark in the top-left corner, so a turn or a
// mirror shows.
PictureData Photo(int width, int height) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool mark = x < width / 4 && y < height / 4;
            p.At(x, y) = mark ? 0xF0F0F0u
                              : static_cast<uint32_t>(40 + x * 150 / width) << 16 |
                                    static_cast<uint32_t>(40 + y * 150 / height) << 8 | 90u;
        }
    return p;
}

double MeanDifference(const PictureData& a, const PictureData& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            sum +=
                std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) - static_cast<int>(b.pixels[i] >> shift & 0xFF));
    return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

struct SizeCase {
    int width, height, orientation;
    PictureSize asked;
};

// Whatever eighth the decoder starts from, the picture comes out upright at
// exactly the size asked, showing what the whole photograph shows there.
TEST(PictureAtSize, UprightAtTheSizeAskedFromTheWholePhotograph) {
    for (const SizeCase c :
         {SizeCase{1024, 768, 1, {256, 192}}, SizeCase{1024, 768, 1, {700, 525}}, SizeCase{1024, 768, 6, {384, 512}},
          SizeCase{1024, 768, 3, {1000, 750}}, SizeCase{400, 300, 1, {800, 600}}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " o" << c.orientation << " at "
                                          << c.asked.width << "x" << c.asked.height);
        const auto jpeg = WithExifOrientation(EncodeJpeg(Photo(c.width, c.height), 95), c.orientation);
        const PictureData got = DecodePictureAtSize(jpeg.data(), jpeg.size(), c.asked);
        ASSERT_EQ(got.width, c.asked.width);
        ASSERT_EQ(got.height, c.asked.height);
        const PictureData whole = ApplyOrientation(DecodeJpeg(jpeg.data(), jpeg.size()), c.orientation);
        EXPECT_LT(MeanDifference(got, ResamplePicture(whole, c.asked.width, c.asked.height)), 2.5);
    }
}

// A small photograph asked for larger is enlarged smoothly, never in
// blocks: along a gradient, neighbours differ by a little everywhere
// rather than repeating and then jumping.
TEST(PictureAtSize, ASmallPhotographIsEnlargedSmoothly) {
    PictureData ramp;
    ramp.width = 64;
    ramp.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) ramp.pixels.push_back(static_cast<uint32_t>(x * 4) * 0x010101u);
    const auto jpeg = EncodeJpeg(ramp, 100);
    const PictureData big = DecodePictureAtSize(jpeg.data(), jpeg.size(), {256, 32});
    int repeats = 0, jumps = 0;
    for (int x = 8; x < 248; ++x) {
        const int step = static_cast<int>(big.At(x + 1, 16) & 0xFF) - static_cast<int>(big.At(x, 16) & 0xFF);
        repeats += step == 0;
        jumps += std::abs(step) > 2;
    }
    EXPECT_LT(repeats, 60);  // four times the same value each would be 180
    EXPECT_EQ(jumps, 0);
}

TEST(PictureAtSize, RefusesWhatItCannotDecodeSafely) {
    const auto jpeg = EncodeJpeg(Photo(64, 48), 90);
    EXPECT_THROW(DecodePictureAtSize(jpeg.data(), jpeg.size(), {20000, 15000}), PictureUnreadable);
    EXPECT_THROW(DecodePictureAtSize(jpeg.data(), jpeg.size(), {0, 48}), PictureUnreadable);
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0x00};
    EXPECT_THROW(DecodePictureAtSize(junk.data(), junk.size(), {64, 48}), PictureUnreadable);
}

}  // namespace
}  // namespace velmar
