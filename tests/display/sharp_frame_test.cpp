// The sharp look: the back buffer's frame drawn again at k times the board,
// from twins where the sources have them, smoothly scaled where they do not,
// and only where it changed.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "display/Color565.h"
#include "display/DXDraw.h"
#include "display/SharpFrame.h"
#include "display/Surface.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

using testing::FakePlatform;

// Keeps the sharp frames it is given, as the headless platform does.
struct SharpPlatform : FakePlatform {
    int sharpPresents = 0;
    int sharpUnchanged = 0;
    int width = 0, height = 0;
    void PresentSharp(const uint32_t*, int w, int h, int) override {
        ++sharpPresents;
        width = w;
        height = h;
    }
    void PresentSharpUnchanged(const uint32_t*, int, int, int) override { ++sharpUnchanged; }
};

// A display at k = 2 whose back buffer is watched by its sharp frame.
struct SharpDisplay {
    SharpPlatform platform;
    TDXDraw display{platform};
    explicit SharpDisplay(int scale = 2) {
        display.SetRenderScale(scale);
        display.Initialize();
    }
    TDirectDrawSurface& Back() { return *display.Surface(); }
    const SharpFrame& Sharp() const { return *display.Sharp(); }
    uint32_t At(int x, int y) const { return Sharp().Pixels()[static_cast<size_t>(y) * Sharp().PitchPixels() + x]; }
    std::unique_ptr<TDirectDrawSurface> Flat(int w, int h, uint16_t pixel) {
        auto s = std::make_unique<TDirectDrawSurface>(&display);
        s->SetSize(w, h);
        s->Fill(pixel);
        return s;
    }
};

std::shared_ptr<SharpImage> FlatTwin(int w, int h, int scale, uint32_t argb) {
    auto twin = std::make_shared<SharpImage>();
    twin->scale = scale;
    twin->width = w * scale;
    twin->height = h * scale;
    twin->pixels.assign(static_cast<size_t>(twin->width) * twin->height, argb);
    return twin;
}

int Ch(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(SharpFrame, FillsRectanglesAndTwinsLandExactlyAtKTimesTheirPlace) {
    SharpDisplay d;
    auto tile = d.Flat(3, 2, 0x07E0);
    auto twin = FlatTwin(3, 2, 2, 0xFF123456);
    twin->At(0, 0) = 0xFFABCDEF;
    twin->At(5, 3) = 0x80FFFFFF;  // half covered, bottom right
    ASSERT_TRUE(tile->SetTwin(twin));
    d.Back().Fill(0x8410);  // a mid grey whose low bits the expansion fills in
    d.Back().FillRect(TRect{10, 20, 12, 21}, 0xF800);
    d.Back().Draw(30, 40, *tile, tile->ClientRect(), true);
    d.Back().DrawAlpha(Bounds(50, 40, 3, 2), *tile, tile->ClientRect(), false, 128);
    d.display.Flip();

    EXPECT_EQ(d.platform.sharpPresents, 1);
    EXPECT_EQ(d.platform.presentCount, 0);  // the 16-bit frame is not shown
    EXPECT_EQ(d.platform.width, 1600);
    EXPECT_EQ(d.platform.height, 1200);
    const uint32_t grey = Rgb565ToRgb(0x8410);
    EXPECT_EQ(grey, 0x848284u);
    EXPECT_EQ(d.At(0, 0), grey);
    EXPECT_EQ(d.At(1599, 1199), grey);
    // The rectangle (10,20)-(12,21) covers (20,40)-(24,42), no more.
    EXPECT_EQ(d.At(20, 40), 0xFF0000u);
    EXPECT_EQ(d.At(23, 41), 0xFF0000u);
    EXPECT_EQ(d.At(19, 40), grey);
    EXPECT_EQ(d.At(24, 41), grey);
    EXPECT_EQ(d.At(20, 42), grey);
    // The twin, pixel for pixel, its half-covered corner blended.
    EXPECT_EQ(d.At(60, 80), 0xABCDEFu);
    EXPECT_EQ(d.At(61, 80), 0x123456u);
    const auto half = [](int s, int under) { return static_cast<uint32_t>((s * 128 + under * 127 + 127) / 255); };
    EXPECT_EQ(d.At(65, 83), half(255, 0x84) << 16 | half(255, 0x82) << 8 | half(255, 0x84));
    EXPECT_EQ(d.At(66, 80), grey);
    // Drawn with alpha 128: the twin mixed half and half with the grey.
    EXPECT_NEAR(Ch(d.At(101, 81), 16), (0x12 + 0x84 + 1) / 2, 1);
    EXPECT_NEAR(Ch(d.At(101, 81), 8), (0x34 + 0x82 + 1) / 2, 1);
    // A twin was there for every source drawn.
    EXPECT_TRUE(d.Sharp().UntwinnedSources().empty());
}

TEST(SharpFrame, ASourceWithoutTwinIsScaledSmoothlyAndItsKeyNeverShows) {
    SharpDisplay d;
    // A red square inside a border of the key (magenta) colour.
    auto sprite = std::make_unique<TDirectDrawSurface>(&d.display);
    sprite->SetSize(6, 6);
    sprite->Fill(0xF81F);
    sprite->FillRect(TRect{2, 2, 4, 4}, 0xF800);
    sprite->SetTransparentColor(0xF81F);
    d.Back().Fill(0x001F);
    d.Back().Draw(10, 10, *sprite, sprite->ClientRect(), true);
    d.display.Flip();

    bool smooth = false;
    for (int y = 16; y < 36; ++y)
        for (int x = 16; x < 36; ++x) {
            const uint32_t p = d.At(x, y);
            // Only red, blue and their mixes: no trace of the magenta key.
            ASSERT_NEAR(Ch(p, 16) + Ch(p, 0), 255, 2) << x << "," << y;
            ASSERT_EQ(Ch(p, 8), 0);
            smooth = smooth || (Ch(p, 16) > 20 && Ch(p, 16) < 235);
        }
    EXPECT_TRUE(smooth) << "edges are blended, not blocky";
    // The square, board pixels 12..13, is 24..27 at k: its inside keeps its colour.
    EXPECT_EQ(d.At(25, 26), 0xFF0000u);
    EXPECT_EQ(d.At(20, 20), 0x0000FFu);  // and the key's area shows what lay beneath
    const auto untwinned = d.Sharp().UntwinnedSources();
    ASSERT_EQ(untwinned.size(), 1u);
    EXPECT_EQ(untwinned[0].source, sprite.get());

    // Drawn without its key, the same source shows its border's colour.
    d.Back().Fill(0x001F);
    d.Back().Draw(10, 10, *sprite, sprite->ClientRect(), false);
    d.display.Flip();
    EXPECT_EQ(d.At(20, 20), 0xFF00FFu);
}

TEST(SharpFrame, TextIsDrawnWithTheFaceAtKTimesItsPoints) {
    SharpDisplay d;
    d.Back().Fill(0);
    auto& canvas = d.Back().Canvas();
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 8;  // the fake face: 4-pixel letters at 8 points, 8-pixel ones at 16
    canvas.Font.Color = 0xFFFFFF;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(3, 5, "ab");
    d.display.Flip();
    // At 16 points each letter is 7 covered columns and one gap; the 8-point
    // letters scaled up would leave gaps two columns wide.
    const int y = 12;
    std::vector<int> row;
    for (int x = 6; x < 6 + 16; ++x) row.push_back(d.At(x, y) == 0xFFFFFFu ? 1 : 0);
    const std::vector<int> expected{1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(row, expected);
    EXPECT_EQ(d.At(5, y), 0u);
    EXPECT_EQ(d.At(22, y), 0u);
}

TEST(SharpFrame, AStillFrameCostsNothingAndAMovedPieceOnlyItsArea) {
    SharpDisplay d;
    auto piece = d.Flat(20, 20, 0x07E0);
    auto frame = [&](int x) {
        d.Back().Fill(0x001F);
        d.Back().Draw(x, 100, *piece, piece->ClientRect(), true);
        d.display.Flip();
    };
    frame(100);
    EXPECT_EQ(d.platform.sharpPresents, 1);
    frame(100);
    EXPECT_EQ(d.platform.sharpUnchanged, 1);
    EXPECT_TRUE(d.Sharp().LastDrawn().empty());

    auto& sharp = const_cast<SharpFrame&>(d.Sharp());
    sharp.ResetDrawnBytes();
    frame(103);
    EXPECT_EQ(d.platform.sharpPresents, 2);
    // The old and the new place of the piece: (100..123) x (100..120) at k.
    ASSERT_EQ(d.Sharp().LastDrawn().size(), 1u);
    EXPECT_EQ(d.Sharp().LastDrawn()[0], (TRect{200, 200, 246, 240}));
    EXPECT_LT(sharp.DrawnBytes(), 4u * 46 * 40 * 3);
    EXPECT_EQ(d.At(205, 210), 0x0000FFu);  // where the piece was
    EXPECT_EQ(d.At(240, 210), 0x00FF00u);  // where it is
}

// Random scenes over twinned, untwinned and changing sources, with the back
// buffer read and written between calls: the frame drawn only where it
// changed must always be the frame drawn in full.
TEST(SharpFrame, DrawingOnlyTheChangedAreasGivesTheWholeFrame) {
    SharpDisplay d;
    d.display.SetCheckUnchangedFrames(true);
    std::mt19937 random(24);
    std::vector<std::unique_ptr<TDirectDrawSurface>> sources;
    auto make = [&](size_t i) {
        const int w = 4 + static_cast<int>(random() % 40), h = 4 + static_cast<int>(random() % 40);
        sources[i] = d.Flat(w, h, static_cast<uint16_t>(random()));
        sources[i]->FillRect(Bounds(0, 0, w / 3, h), static_cast<uint16_t>(random()));
        sources[i]->SetTransparentColor(sources[i]->Pixel(0, 0));
        if (random() % 2 == 0) {
            auto twin = FlatTwin(w, h, 2, 0x80000000u | (random() & 0xFFFFFF));
            for (size_t p = 0; p < twin->pixels.size(); p += 7) twin->pixels[p] = random();
            sources[i]->SetTwin(twin);
        }
    };
    sources.resize(4);
    for (size_t i = 0; i < sources.size(); ++i) make(i);
    struct Call {
        int kind, source, x, y, alpha;
        bool transparent;
        uint16_t pixel;
    };
    auto randomCall = [&] {
        return Call{static_cast<int>(random() % 5),        static_cast<int>(random() % 4),
                    static_cast<int>(random() % 820) - 10, static_cast<int>(random() % 620) - 10,
                    static_cast<int>(random() % 256),      random() % 2 == 0,
                    static_cast<uint16_t>(random())};
    };
    std::vector<Call> scene;
    for (int i = 0; i < 10; ++i) scene.push_back(randomCall());
    auto& canvas = d.Back().Canvas();
    canvas.Font.Name = "Arial";
    int partial = 0;
    for (int frame = 0; frame < 200; ++frame) {
        if (random() % 3 == 0) scene[random() % scene.size()] = randomCall();
        if (random() % 4 == 0) std::swap(scene[random() % scene.size()], scene[random() % scene.size()]);
        d.Back().Fill(0x1234);
        for (const Call& c : scene) {
            TDirectDrawSurface& s = *sources[static_cast<size_t>(c.source)];
            switch (c.kind) {
            case 0:
                d.Back().FillRect(Bounds(c.x, c.y, 30, 17), c.pixel);
                break;
            case 1:
                d.Back().Draw(c.x, c.y, s, TRect{1, 1, 30, 30}, c.transparent);
                break;
            case 2:
                d.Back().DrawAlpha(Bounds(c.x, c.y, 25, 9), s, s.ClientRect(), c.transparent, c.alpha);
                break;
            case 3:
                canvas.Font.Color = c.pixel;
                canvas.Brush.Style = c.transparent ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
                canvas.TextOut(c.x, c.y, "xy");
                break;
            default:
                d.Back().DrawAlpha(Bounds(c.x, c.y, 7, 7), s, s.ClientRect(), c.transparent, 255);
                break;
            }
            // Between calls: a source changed after it was drawn, or the
            // back buffer read or written directly.
            switch (random() % 80) {
            case 0:
                make(random() % sources.size());
                break;
            case 1:
                sources[random() % sources.size()]->SetPixel(1, 1, static_cast<uint16_t>(random()));
                break;
            case 2:
                d.Back().Pixel(5, 5);
                break;
            case 3:
                d.Back().SetPixel(5, 5, 0xFFFF);
                break;
            default:
                break;
            }
        }
        d.display.Flip();
        ASSERT_EQ(d.display.WronglyUnchangedFrames(), 0) << "frame " << frame;
        const auto& drawn = d.Sharp().LastDrawn();
        if (!drawn.empty() && !(drawn.size() == 1 && drawn[0] == TRect{0, 0, 1600, 1200})) ++partial;
    }
    // The comparison ran on frames drawn in part, not only whole ones.
    EXPECT_GT(partial, 30);
}

TEST(SharpFrame, TheClassicLookShowsTheSixteenBitFrameAsBefore) {
    SharpDisplay d(1);
    EXPECT_EQ(d.display.Sharp(), nullptr);
    d.Back().Fill(0xF800);
    d.display.Flip();
    EXPECT_EQ(d.platform.presentCount, 1);
    EXPECT_EQ(d.platform.sharpPresents, 0);
    EXPECT_EQ(d.platform.lastFrame[0], 0xF800);
}

}  // namespace
}  // namespace velmar
