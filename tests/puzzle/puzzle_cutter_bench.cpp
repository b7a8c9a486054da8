/*
 * Times two costs of the puzzle code with Google Benchmark: a whole CutPuzzle build at two picture
 * sizes and two grid codes, and one quarter turn of a 132x100 piece bitmap.
 */
#include <benchmark/benchmark.h>

#include "puzzle/BitmapRotation.h"
#include "puzzle/PuzzleCutter.h"
#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

// Cutting a whole puzzle: framed picture, preview, every piece's knobs,
// outline, transparency fill and leak check.
void BM_CutPuzzle(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int code = static_cast<int>(state.range(2));
    const PictureData picture = test::GradientPicture(width, height);
    uint32_t seed = 1;
    for (auto _ : state) {
        PuzzleState puzzle;
        // A fresh PuzzleState and a new seed each iteration mean every timed cut draws its own
        // knobs and redraw counts rather than repeating one build.
        GameRandom random(seed++);
        PuzzleCut cut = CutPuzzle(picture, code, true, CutMode::Build, puzzle, random);
        benchmark::DoNotOptimize(cut.pieces.data());
    }
}
// Arguments are width, height and grid code; a code gives a grid of code + 2 pieces a side, so 1
// is 3x3 and 6 is 8x8.
BENCHMARK(BM_CutPuzzle)
    ->Args({640, 480, 1})
    ->Args({640, 480, 6})
    ->Args({2560, 1600, 1})
    ->Args({2560, 1600, 6})
    ->Unit(benchmark::kMillisecond);

void BM_RotatePieceBitmap(benchmark::State& state) {
    Bitmap piece(132, 100, 0x336699);
    for (auto _ : state) {
        RotateBitmap(piece, QuarterTurn::Right);
        benchmark::DoNotOptimize(piece.Picture().pixels.data());
    }
}
BENCHMARK(BM_RotatePieceBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmar
