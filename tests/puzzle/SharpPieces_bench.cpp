#include <benchmark/benchmark.h>

#include "display/AreaResample.h"
#include "puzzle/PuzzleCutter.h"
#include "puzzle/SharpPieces.h"
#include "puzzle/TestPictures.h"

namespace velmar {
namespace {

// Every twin of an 8x8 puzzle of a 16:9 photograph (640 x 360 on the
// board) at the render scale the argument gives.
void BM_CutSharpPieces8x8(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const PictureData sharp = test::GradientPicture(640 * k, 360 * k);
    PuzzleState puzzle;
    GameRandom random(3);
    const PuzzleCut cut = CutPuzzle(AreaResample(sharp, 640, 360), 6, false, CutMode::Build, puzzle, random);
    for (auto _ : state)
        for (const PieceCut& piece : cut.pieces)
            benchmark::DoNotOptimize(CutSharpPiece(
                sharp, k, puzzle, piece.row, piece.column,
                puzzle.PieceInsets[static_cast<size_t>(piece.row - 1)][static_cast<size_t>(piece.column - 1)]));
}
BENCHMARK(BM_CutSharpPieces8x8)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar
