// A frame of the play screen while a piece is carried: the tiled background,
// 64 keyed pieces and the carried one moving a few pixels each frame. In the
// classic look (k = 1) and the sharp one (k = 2, every piece with a twin);
// CarryFrameRatio reports the sharp frame's time over the classic one's,
// both measured in the same run.
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "display/DXDraw.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/SharpFrame.h"
#include "display/Sprite.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

// Shows nothing: only the display's own work is measured.
struct QuietPlatform : testing::FakePlatform {
    void Present(const uint16_t*, int, int, int) override {}
};

// Fills the ellipse inscribed in the w by h box with rgb plus x^y, a per-pixel variation, and
// leaves 0 outside, the colour TwinOf treats as the key; dx and dy are normalised to -1..1 about
// the centre.
PictureData PieceShape(int w, int h, uint32_t rgb) {
    PictureData p = testing::FlatPicture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            if (dx * dx + dy * dy < 1.0) p.At(x, y) = rgb + static_cast<uint32_t>(x ^ y);
        }
    return p;
}

// The picture at k times its size, its key transparent (as a twin is made).
SharpImagePtr TwinOf(const PictureData& p, int k) {
    // Nearest-neighbour enlargement: twin pixel (x, y) copies source (x/k, y/k), so at k = 2 twin
    // (5, 3) repeats source (2, 1). Key pixels become fully transparent 0 and all others get alpha
    // 0xFF.
    auto twin = std::make_shared<SharpImage>();
    twin->scale = k;
    twin->width = p.width * k;
    twin->height = p.height * k;
    twin->pixels.resize(static_cast<size_t>(twin->width) * twin->height);
    for (int y = 0; y < twin->height; ++y)
        for (int x = 0; x < twin->width; ++x) {
            const uint32_t rgb = p.At(x / k, y / k);
            twin->At(x, y) = rgb == 0 ? 0 : 0xFF000000u | rgb;
        }
    return twin;
}

// Members are declared so the display exists before the image lists built on it, and the engine is
// made only after Initialize.
struct CarryScene {
    QuietPlatform platform;
    TDXDraw display{platform};
    TDXImageList artImages{&display};
    TDXImageList pieceImages{&display};
    std::unique_ptr<TDXSpriteEngine> engine;
    TImageSprite* carried = nullptr;
    int step = 0;

    explicit CarryScene(int k) {
        // The scale is set before Initialize; at k = 1 the display has no sharp frame, so
        // drawn_share is reported only for k = 2.
        display.SetRenderScale(k);
        display.Initialize();
        engine = std::make_unique<TDXSpriteEngine>(&display);
        auto& tile = artImages.Items().Add();
        tile.SetPicture(testing::GradientPicture(128, 128));
        // Twins are attached only when k > 1, so the classic scene draws from the 16-bit pictures
        // alone.
        if (k > 1) tile.SetTwin(TwinOf(tile.Picture(), k));
        tile.Restore();
        // A 1x1 wrapped map at Z -2, tiling the surface beneath every piece.
        auto* background = new TBackgroundSprite(&engine->Engine());
        background->SetMapSize(1, 1);
        background->Picture = &tile;
        background->Wrap = true;
        background->SetZ(-2);
        for (int i = 0; i < 65; ++i) {
            auto& piece = pieceImages.Items().Add();
            piece.SetPicture(PieceShape(130, 100, 0x804020));
            if (k > 1) piece.SetTwin(TwinOf(piece.Picture(), k));
            piece.Restore();
            auto* s = new TImageSprite(&engine->Engine());
            s->Picture = &piece;
            s->Width = 130;
            s->Height = 100;
            // Eight pieces per row, 90 pixels apart, with rows 65 apart from y = 40, so
            // neighbouring pieces overlap; the 65th, at i = 64, starts a ninth row at (0, 560).
            s->X = (i % 8) * 90;
            s->Y = (i / 8) * 65 + 40;
            s->SetZ(i);
            // Ends up pointing at the last piece made, which has the highest Z and so is drawn on
            // top as the carried one.
            carried = s;
        }
        // Four frames run before any timing, so the first draws of the scene stay out of the
        // measured loop.
        for (int i = 0; i < 4; ++i) Frame();
    }
    void Frame() {
        ++step;
        // The carried piece steps 3 pixels right and 2 down each frame and jumps back every 40
        // frames; step 41 puts it at (303, 202).
        carried->X = 300 + (step % 40) * 3;
        carried->Y = 200 + (step % 40) * 2;
        // Move by 16, free what was marked, draw, then flip to present.
        engine->Move(16);
        engine->FreeMarked();
        engine->Draw();
        display.Flip();
    }
};

void BM_CarryFrame(benchmark::State& state) {
    CarryScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.Frame();
    if (const SharpFrame* sharp = scene.display.Sharp()) {
        double area = 0;
        for (const TRect& r : sharp->LastDrawn()) area += static_cast<double>(r.Width()) * r.Height();
        // The share of the sharp frame redrawn at the last flip: the summed areas of its drawn
        // rectangles over the frame's area, so a still frame gives 0.
        state.counters["drawn_share"] = area / (sharp->Width() * sharp->Height());
    }
}
BENCHMARK(BM_CarryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CarryFrameRatio(benchmark::State& state) {
    // Both scenes live in one run and are timed alternately within each iteration, so both see the
    // same machine conditions.
    CarryScene classic(1), sharp(2);
    using Clock = std::chrono::steady_clock;
    Clock::duration classicTime{}, sharpTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        classic.Frame();
        const auto t1 = Clock::now();
        sharp.Frame();
        const auto t2 = Clock::now();
        classicTime += t1 - t0;
        sharpTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["classic_ms"] = std::chrono::duration<double, std::milli>(classicTime).count() / n;
    state.counters["sharp_ms"] = std::chrono::duration<double, std::milli>(sharpTime).count() / n;
    state.counters["sharp_over_classic"] =
        static_cast<double>(sharpTime.count()) / static_cast<double>(std::max<int64_t>(classicTime.count(), 1));
}
BENCHMARK(BM_CarryFrameRatio)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar
