// The window's scaler: a frame fitted rectangle by changed rectangle must
// come out as the whole frame fitted at once, a window of the frame's size
// gets the frame exactly, and the filter keeps plain colours plain.
#include "platform/FrameScaler.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace velmar {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kPitch = 70;  // source rows carry padding

std::vector<uint32_t> Noise(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(kPitch) * kHeight);
    for (uint32_t& p : pixels) p = random() & 0xFFFFFFu;
    return pixels;
}

std::vector<uint32_t> Fitted(FrameScaler& scaler, const std::vector<uint32_t>& frame, int width, int height) {
    scaler.Configure(kWidth, kHeight, width, height);
    std::vector<uint32_t> target(static_cast<size_t>(width) * height, 0xDEADBEEF);
    scaler.Scale(frame.data(), kPitch, target.data(), width, Bounds(0, 0, width, height), PixelShifts{});
    return target;
}

TEST(FrameScaler, AWindowOfTheFramesSizeGetsItsPixelsExactly) {
    FrameScaler scaler;
    const std::vector<uint32_t> frame = Noise(1);
    const std::vector<uint32_t> target = Fitted(scaler, frame, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(target[static_cast<size_t>(y) * kWidth + x], frame[static_cast<size_t>(y) * kPitch + x])
                << x << "," << y;

    // 16-bit frames widen each channel as a graphics card does; the window's
    // channel order is its own (here blue highest).
    const uint16_t classic[] = {0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F, 0x8410};
    const uint32_t widened[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x848284};
    scaler.Configure(6, 1, 6, 1);
    uint32_t out[6] = {};
    scaler.Scale(classic, 6, out, 6, Bounds(0, 0, 6, 1), PixelShifts{0, 8, 16});
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], widened[i]) << i;
}

TEST(FrameScaler, ChangedRectanglesFittedAloneGiveTheWholeFrameFitted) {
    const struct {
        int width, height;
    } windows[] = {{kWidth, kHeight}, {100, 75}, {91, 61}, {40, 30}, {17, 13}, {kWidth * 3, kHeight * 3}};
    const TRect changes[] = {Bounds(0, 0, 1, 1), Bounds(63, 47, 1, 1), Bounds(10, 5, 7, 20), Bounds(30, 0, 34, 3),
                             Bounds(0, 20, 64, 1)};
    for (const auto& window : windows) {
        for (const TRect& change : changes) {
            FrameScaler scaler;
            std::vector<uint32_t> frame = Noise(2);
            std::vector<uint32_t> shown = Fitted(scaler, frame, window.width, window.height);
            std::mt19937 random(3);
            for (int y = change.Top; y < change.Bottom; ++y)
                for (int x = change.Left; x < change.Right; ++x)
                    frame[static_cast<size_t>(y) * kPitch + x] = random() & 0xFFFFFFu;
            const TRect reach = scaler.Reach(change);
            ASSERT_FALSE(reach.Empty());
            scaler.Scale(frame.data(), kPitch, shown.data(), window.width, reach, PixelShifts{});
            FrameScaler fresh;
            EXPECT_EQ(shown, Fitted(fresh, frame, window.width, window.height))
                << window.width << "x" << window.height << " after a change at " << change.Left << "," << change.Top;
        }
    }
}

TEST(FrameScaler, StretchesLinearlyAndShrinksByArea) {
    FrameScaler scaler;
    // Plain colours stay plain at every size.
    std::vector<uint32_t> plain(static_cast<size_t>(kPitch) * kHeight, 0x3C7AE1);
    for (const auto& [w, h] : {std::pair{100, 75}, std::pair{23, 17}, std::pair{41, 48}}) {
        for (uint32_t p : Fitted(scaler, plain, w, h)) ASSERT_EQ(p, 0x3C7AE1u) << w << "x" << h;
    }
    // Halved: each window pixel is the mean of the 2x2 it covers.
    std::vector<uint32_t> checks(static_cast<size_t>(kPitch) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            checks[static_cast<size_t>(y) * kPitch + x] = (x + y) % 2 ? 0xC8C8C8 : 0x000000;
    for (uint32_t p : Fitted(scaler, checks, kWidth / 2, kHeight / 2)) ASSERT_EQ(p, 0x646464u);
    // Doubled: pixel centres as a card's linear filter puts them, a quarter
    // of the way to the neighbour, the edges held.
    uint32_t row[2] = {0x000000, 0x0000C8};
    uint32_t out[4] = {};
    scaler.Configure(2, 1, 4, 1);
    scaler.Scale(row, 2, out, 4, Bounds(0, 0, 4, 1), PixelShifts{});
    EXPECT_EQ(out[0], 0x000000u);
    EXPECT_EQ(out[1], 0x000032u);
    EXPECT_EQ(out[2], 0x000096u);
    EXPECT_EQ(out[3], 0x0000C8u);
}

TEST(FrameScaler, TheBoardFillsTheLargestBoxOfItsShapeCentred) {
    const struct {
        int width, height;
        TRect box;
    } cases[] = {
        {800, 600, Bounds(0, 0, 800, 600)},       {1404, 1053, Bounds(0, 0, 1404, 1053)},
        {1920, 1080, Bounds(240, 0, 1440, 1080)}, {1000, 1000, Bounds(0, 125, 1000, 750)},
        {801, 600, Bounds(0, 0, 800, 600)},       {0, 600, TRect{}},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardBox(c.width, c.height, 800, 600), c.box) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace velmar
