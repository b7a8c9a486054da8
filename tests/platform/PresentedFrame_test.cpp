// The present path's comparison with the picture on the screen: what it
// reports changed must be all that changed, and no more than the bands it
// touched.
#include "platform/PresentedFrame.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace velmar {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Six padding columns follow each 64-pixel row.
constexpr int kPitch = 70;  // rows carry padding the screen must never see

struct Frame {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kPitch) * kHeight);
    // Picture pixels get the pattern x*7+y*131, so neighbours differ, and padding gets 0xDEAD.
    Frame() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kPitch; ++x) At(x, y) = static_cast<uint16_t>(x < kWidth ? x * 7 + y * 131 : 0xDEAD);
    }
    uint16_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * kPitch + x]; }
    void Fill(const TRect& r, uint16_t value) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) At(x, y) = value;
    }
};

const std::vector<TRect>& Take(PresentedFrame& presented, const Frame& frame) {
    return presented.Take(frame.pixels.data(), kWidth, kHeight, kPitch);
}

// The first Take reports the whole frame, an identical repeat reports nothing, and Invalidate
// makes the next Take whole again.
TEST(PresentedFrame, FirstFrameAndAnInvalidatedScreenComeBackWhole) {
    PresentedFrame presented;
    Frame frame;
    EXPECT_EQ(Take(presented, frame), (std::vector<TRect>{Bounds(0, 0, kWidth, kHeight)}));
    EXPECT_TRUE(Take(presented, frame).empty());
    presented.Invalidate();
    EXPECT_EQ(Take(presented, frame), (std::vector<TRect>{Bounds(0, 0, kWidth, kHeight)}));
    // Another size is another screen.
    EXPECT_EQ(presented.Take(frame.pixels.data(), 10, 4, kPitch), (std::vector<TRect>{Bounds(0, 0, 10, 4)}));
    // Width and Height follow the size of the latest Take.
    EXPECT_EQ(presented.Width(), 10);
    EXPECT_EQ(presented.Height(), 4);
}

TEST(PresentedFrame, ReportsExactlyTheChangedBoxOfEachBand) {
    // With kHeight 48, the bands are rows 0-15, 16-31 and 32-47.
    static_assert(PresentedFrame::kBandRows == 16, "the cases below are laid out on bands of 16 rows");
    struct Case {
        const char* what;
        std::vector<TRect> painted;
        std::vector<TRect> expected;
    };
    // The two spots of one band join into one box: left 3, right 41, top 2, bottom 12, which is
    // Bounds(3, 2, 38, 10); rows 14-15 and 16-17 fall in different bands.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {Bounds(5, 7, 1, 1)}, {Bounds(5, 7, 1, 1)}},
        {"the last pixel", {Bounds(kWidth - 1, kHeight - 1, 1, 1)}, {Bounds(kWidth - 1, kHeight - 1, 1, 1)}},
        {"two spots of one band make one box", {Bounds(3, 2, 2, 1), Bounds(40, 9, 1, 3)}, {Bounds(3, 2, 38, 10)}},
        {"spots far apart in two bands stay apart",
         {Bounds(1, 1, 2, 2), Bounds(60, 40, 2, 2)},
         {Bounds(1, 1, 2, 2), Bounds(60, 40, 2, 2)}},
        {"a tall block across bands is one box", {Bounds(10, 10, 12, 30)}, {Bounds(10, 10, 12, 30)}},
        {"blocks in next bands far apart stay apart",
         {Bounds(0, 14, 4, 2), Bounds(50, 16, 4, 2)},
         {Bounds(0, 14, 4, 2), Bounds(50, 16, 4, 2)}},
    };
    for (const Case& c : cases) {
        PresentedFrame presented;
        Frame frame;
        Take(presented, frame);
        for (const TRect& r : c.painted) frame.Fill(r, 0xF00D);
        EXPECT_EQ(Take(presented, frame), c.expected) << c.what;
        // A second Take of the same frame is empty, so each Take brings the copy up to date.
        EXPECT_TRUE(Take(presented, frame).empty()) << c.what << ": the copy was brought up to date";
    }
}

TEST(PresentedFrame, PaddingChangesAreNotPictureChanges) {
    PresentedFrame presented;
    Frame frame;
    Take(presented, frame);
    // Column 66 lies in the padding.
    frame.At(kWidth + 2, 20) = 1;
    EXPECT_TRUE(Take(presented, frame).empty());
}

// A screen built only from the reported rectangles, as the window's texture
// is, matches every frame of a long run of random changes.
TEST(PresentedFrame, AScreenMadeOfTheReportedChangesMatchesEveryFrame) {
    // The screen starts all zero; the first Take reports the whole frame, so it is filled
    // completely at step 0.
    PresentedFrame presented;
    Frame frame;
    std::vector<uint16_t> screen(static_cast<size_t>(kWidth) * kHeight, 0);
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        const int spots = static_cast<int>(random() % 4);
        for (int i = 0; i < spots; ++i) {
            const int x = static_cast<int>(random() % kWidth), y = static_cast<int>(random() % kHeight);
            // A width from 1 to kWidth-x keeps each fill inside the picture, and the height is
            // clipped to the rows that remain below y.
            const int w = 1 + static_cast<int>(random() % (kWidth - x)), h = 1 + static_cast<int>(random() % 5);
            frame.Fill({x, y, w, std::min(h, kHeight - y)}, static_cast<uint16_t>(random()));
        }
        for (const TRect& r : Take(presented, frame)) {
            ASSERT_GE(r.Left, 0);
            ASSERT_GE(r.Top, 0);
            ASSERT_LE(r.Right, kWidth);
            ASSERT_LE(r.Bottom, kHeight);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) screen[static_cast<size_t>(y) * kWidth + x] = frame.At(x, y);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(screen[static_cast<size_t>(y) * kWidth + x], frame.At(x, y))
                    << "step " << step << " at (" << x << ", " << y << ")";
        // Pixels() is the platform's own copy, which must equal the screen built from the reported
        // rectangles.
        EXPECT_EQ(presented.Pixels(), screen);
    }
}

}  // namespace
}  // namespace velmar
