// The back buffer keeps a frame's drawing calls until the frame ends and
// skips a frame drawn exactly as the one before. Whatever the game does in
// between, the picture must be the one that drawing every call at once gives.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "display/DXDraw.h"
#include "display/Surface.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

using testing::FakePlatform;
using FrameResult = TDirectDrawSurface::FrameResult;

constexpr int kW = 40, kH = 30;

std::vector<uint16_t> PictureOf(const TDirectDrawSurface& s) {
    return std::vector<uint16_t>(s.Pixels(), s.Pixels() + static_cast<size_t>(s.Width()) * s.Height());
}

void Paint(TDirectDrawSurface& s, std::mt19937& random) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            s.SetPixel(x, y, random() % 4 == 0 ? uint16_t{0} : static_cast<uint16_t>(random()));
}

// One drawing call of a scene, made the same way on both surfaces.
struct Call {
    int kind = 0;  // 0 FillRect, 1 Draw, 2 DrawAlpha, 3 Fill
    int source = 0;
    TRect rect;
    int x = 0, y = 0;
    bool transparent = false;
    int alpha = 255;
    uint16_t pixel = 0;
};

Call RandomCall(std::mt19937& random) {
    Call c;
    c.kind = static_cast<int>(random() % 10 == 0 ? 3 : random() % 3);
    c.source = static_cast<int>(random() % 3);
    c.x = static_cast<int>(random() % (kW + 10)) - 5;
    c.y = static_cast<int>(random() % (kH + 10)) - 5;
    c.rect = Bounds(static_cast<int>(random() % 6), static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 12),
                    1 + static_cast<int>(random() % 12));
    c.transparent = random() % 2 == 0;
    const int alphas[] = {40, 128, 200, 255};
    c.alpha = alphas[random() % 4];
    c.pixel = static_cast<uint16_t>(random());
    return c;
}

struct Sources {
    TDXDraw& owner;
    std::vector<std::unique_ptr<TDirectDrawSurface>> kept;  // drawn on the keeping back buffer
    std::vector<std::unique_ptr<TDirectDrawSurface>> now;   // the same pictures, drawn at once

    void Make(int i, std::mt19937& random) {
        kept[i] = std::make_unique<TDirectDrawSurface>(&owner);
        now[i] = std::make_unique<TDirectDrawSurface>(&owner);
        const int w = 4 + static_cast<int>(random() % 10), h = 4 + static_cast<int>(random() % 10);
        kept[i]->SetSize(w, h);
        now[i]->SetSize(w, h);
        std::mt19937 copy = random;
        Paint(*kept[i], random);
        Paint(*now[i], copy);
    }
};

void Make(TDirectDrawSurface& target, const Call& c, TDirectDrawSurface& source) {
    switch (c.kind) {
    case 0:
        target.FillRect(Bounds(c.x, c.y, c.rect.Width(), c.rect.Height()), c.pixel);
        break;
    case 1:
        target.Draw(c.x, c.y, source, c.rect, c.transparent);
        break;
    case 2:
        target.DrawAlpha(Bounds(c.x, c.y, 3 + c.rect.Width(), 2 + c.rect.Height()), source, c.rect, c.transparent,
                         c.alpha);
        break;
    default:
        target.Fill(c.pixel);
        break;
    }
}

TEST(KeptFrames, PictureEqualsDrawingAtOnceWhateverHappensBetweenCalls) {
    FakePlatform platform;
    TDXDraw owner{platform};
    TDirectDrawSurface back(&owner), reference(&owner);
    back.SetSize(kW, kH);
    reference.SetSize(kW, kH);
    back.KeepDrawingForFrame();
    std::mt19937 random(20261213);
    Sources sources{owner, std::vector<std::unique_ptr<TDirectDrawSurface>>(3),
                    std::vector<std::unique_ptr<TDirectDrawSurface>>(3)};
    for (int i = 0; i < 3; ++i) sources.Make(i, random);

    std::vector<Call> scene;
    for (int i = 0; i < 8; ++i) scene.push_back(RandomCall(random));
    int unchanged = 0, skippedWithoutDrawing = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        // Mostly the scene stands still, as a puzzle left alone does.
        if (random() % 8 == 0) scene[random() % scene.size()] = RandomCall(random);
        if (random() % 12 == 0) scene.insert(scene.begin(), RandomCall(random));
        if (scene.size() > 14) scene.pop_back();
        back.ResetDrawnBytes();
        for (size_t i = 0; i < scene.size(); ++i) {
            const Call& c = scene[i];
            Make(back, c, *sources.kept[c.source]);
            Make(reference, c, *sources.now[c.source]);
            // What a frame may do between its calls: change a source it has
            // drawn, make one anew, touch or read the back buffer itself.
            switch (random() % 60) {
            case 0: {
                const int s = static_cast<int>(random() % 3);
                const int x = static_cast<int>(random() % 4), y = static_cast<int>(random() % 4);
                const auto p = static_cast<uint16_t>(random());
                sources.kept[s]->SetPixel(x, y, p);
                sources.now[s]->SetPixel(x, y, p);
                break;
            }
            case 1:
                sources.Make(static_cast<int>(random() % 3), random);
                break;
            case 2: {
                const int x = static_cast<int>(random() % kW), y = static_cast<int>(random() % kH);
                const auto p = static_cast<uint16_t>(random());
                back.SetPixel(x, y, p);
                reference.SetPixel(x, y, p);
                break;
            }
            case 3: {
                const int x = static_cast<int>(random() % kW), y = static_cast<int>(random() % kH);
                ASSERT_EQ(back.Pixel(x, y), reference.Pixel(x, y)) << "read in frame " << frame;
                break;
            }
            case 4: {
                const int s = static_cast<int>(random() % 3);
                const auto key = static_cast<uint16_t>(random());
                sources.kept[s]->SetTransparentColor(key);
                sources.now[s]->SetTransparentColor(key);
                break;
            }
            default:
                break;
            }
        }
        const FrameResult result = back.FinishFrame(true);
        ASSERT_NE(result, FrameResult::Mistaken) << "frame " << frame;
        ASSERT_EQ(PictureOf(back), PictureOf(reference)) << "frame " << frame;
        if (result == FrameResult::Unchanged) ++unchanged;
        // The same frame once more, unchecked: drawn as the last, it is not drawn.
        if (random() % 4 == 0) {
            back.ResetDrawnBytes();
            for (const Call& c : scene) {
                Make(back, c, *sources.kept[c.source]);
                Make(reference, c, *sources.now[c.source]);
            }
            if (back.FinishFrame(false) == FrameResult::Unchanged && back.DrawnBytes() == 0) ++skippedWithoutDrawing;
            ASSERT_EQ(PictureOf(back), PictureOf(reference)) << "repeat of frame " << frame;
        }
    }
    // The run went through the skipping path, not only around it.
    EXPECT_GT(unchanged, 100);
    EXPECT_GT(skippedWithoutDrawing, 50);
}

TEST(KeptFrames, AStillFrameCostsNothingUntilASourceChanges) {
    FakePlatform platform;
    TDXDraw owner{platform};
    TDirectDrawSurface back(&owner), tile(&owner);
    back.SetSize(kW, kH);
    back.KeepDrawingForFrame();
    tile.SetSize(8, 8);
    tile.Fill(0x07E0);
    auto frame = [&] {
        back.ResetDrawnBytes();
        back.Fill(0x001F);
        back.Draw(4, 4, tile, tile.ClientRect(), false);
        return back.FinishFrame();
    };
    EXPECT_EQ(frame(), FrameResult::Drawn);
    // Calls that only paint give their own picture again: the second frame
    // is not drawn at all.
    EXPECT_EQ(frame(), FrameResult::Unchanged);
    EXPECT_EQ(back.DrawnBytes(), 0u);
    EXPECT_EQ(back.Pixel(5, 5), 0x07E0);

    tile.SetPixel(1, 1, 0xF800);
    EXPECT_EQ(frame(), FrameResult::Drawn);
    EXPECT_EQ(back.Pixel(5, 5), 0xF800);
}

TEST(KeptFrames, ABlendIsDrawnAgainUntilItGivesItsOwnPictureBack) {
    FakePlatform platform;
    TDXDraw owner{platform};
    TDirectDrawSurface back(&owner), glass(&owner), reference(&owner);
    back.SetSize(kW, kH);
    reference.SetSize(kW, kH);
    back.KeepDrawingForFrame();
    glass.SetSize(4, 4);
    glass.Fill(0xFFFF);
    // Half of white over what lies beneath, frame after frame, with nothing
    // painted under it: the picture brightens until it no longer changes.
    int drawn = 0;
    for (int frame = 0; frame < 40; ++frame) {
        back.DrawAlpha(Bounds(0, 0, 4, 4), glass, glass.ClientRect(), false, 128);
        reference.DrawAlpha(Bounds(0, 0, 4, 4), glass, glass.ClientRect(), false, 128);
        if (back.FinishFrame() != FrameResult::Unchanged) ++drawn;
        ASSERT_EQ(back.Pixel(1, 1), reference.Pixel(1, 1)) << "frame " << frame;
    }
    EXPECT_GT(drawn, 2);
    EXPECT_LT(drawn, 40);
}

TEST(KeptFrames, ASourceGoneBeforeTheFrameEndsIsDrawnAsItWas) {
    FakePlatform platform;
    TDXDraw owner{platform};
    TDirectDrawSurface back(&owner);
    back.SetSize(kW, kH);
    back.KeepDrawingForFrame();
    auto sparkle = std::make_unique<TDirectDrawSurface>(&owner);
    sparkle->SetSize(2, 2);
    sparkle->Fill(0xFFFF);
    back.Draw(0, 0, *sparkle, sparkle->ClientRect(), false);
    sparkle.reset();
    back.FinishFrame();
    EXPECT_EQ(back.Pixel(1, 1), 0xFFFF);
}

}  // namespace
}  // namespace velmar
