// One busy frame of the play screen: the tiled background, 64 keyed pieces of
// about 130 x 100 and twenty overlay images, drawn into the 800x600 back buffer.
#include <benchmark/benchmark.h>

#include "display/DXDraw.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

// A piece-like picture: opaque inside an ellipse, black (the key) around it.
PictureData PieceShape(int w, int h, uint32_t rgb) {
    // The picture starts all black, so every pixel left outside the ellipse keeps the key colour.
    PictureData p = testing::FlatPicture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offsets from the centre are divided by the half-sizes, so dx*dx + dy*dy < 1 holds
            // only inside the inscribed ellipse; for w = 130, x = 65 gives dx = 0.
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            if (dx * dx + dy * dy < 1.0) p.At(x, y) = rgb + static_cast<uint32_t>(x ^ y);
        }
    return p;
}

// The display, both image lists, the sprites and the overlays are built once, outside the loop, so
// only the frame work inside the loop is timed.
void BM_BusyFrame(benchmark::State& state) {
    testing::FakePlatform platform;
    TDXDraw display(platform);
    TDXImageList artImages(&display);
    TDXImageList pieceImages(&display);
    TDXSpriteEngine engine(&display);
    display.Initialize();

    auto& tile = artImages.Items().Add();
    tile.SetPicture(testing::GradientPicture(128, 128));
    tile.Restore();
    auto* background = new TBackgroundSprite(&engine.Engine());
    background->SetMapSize(1, 1);
    background->Picture = &tile;
    background->Wrap = true;
    // A Z of -2 sits below every piece, whose Z values run from 0 to 63.
    background->SetZ(-2);

    for (int i = 0; i < 64; ++i) {
        auto& piece = pieceImages.Items().Add();
        piece.SetPicture(PieceShape(130, 100, 0x804020));
        piece.Restore();
        auto* s = new TImageSprite(&engine.Engine());
        s->Picture = &piece;
        s->Width = 130;
        s->Height = 100;
        // Eight columns 90 apart and eight rows 65 apart starting at y 40, so neighbouring 130x100
        // pieces overlap; piece 63 lands at (630, 495).
        s->X = (i % 8) * 90;
        s->Y = (i / 8) * 65 + 40;
        s->SetZ(i);
    }
    std::vector<TPictureCollectionItem*> overlays;
    for (int i = 0; i < 20; ++i) {
        auto& o = artImages.Items().Add();
        o.SetPicture(PieceShape(90, 30, 0x2040A0));
        o.Restore();
        overlays.push_back(&o);
    }
    TDirectDrawSurface& back = *display.Surface();
    for (auto _ : state) {
        engine.Move(16);
        engine.FreeMarked();
        engine.Draw();
        for (int i = 0; i < 20; ++i)
            overlays[static_cast<size_t>(i)]->Draw(back, 20 + (i % 5) * 150, 500 + (i / 5) * 20, 0);
        display.Flip();
        // DoNotOptimize on the back buffer's pixels keeps the frame's drawing from being optimised
        // away.
        benchmark::DoNotOptimize(back.Pixels());
    }
    // The counter reports DrawnCount as it stands after the last timed frame.
    state.counters["drawn"] = engine.Engine().DrawnCount;
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar
