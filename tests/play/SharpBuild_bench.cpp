// The puzzle built for the sharp look: an 8x8 puzzle of a 5120 x 2880
// photograph at render scale 2 (the board's pieces, the photograph decoded
// again at twice the board's size and every twin cut from it), beside the
// same build in the classic look and the photograph's decode at that size.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "display/DXDraw.h"
#include "display/PictureLoader.h"
#include "perf/PerfScenes.h"

namespace velmar::perf {
namespace {

const GameFolder& Photograph() {
    static const GameFolder folder(5120, 2880, 1);
    return folder;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident memory now and at its peak since the last reset, in kB.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The photograph's DCT-scaled decode to the sharp board's size: the least a
// sharp build must do.
double DecodeAtSizeSeconds(const std::string& path, int scale) {
    const std::vector<uint8_t> bytes = ReadPictureFile(path);
    const PictureHeader header = ReadPictureHeader(bytes.data(), bytes.size());
    const PictureSize board = FitWithin(header.Upright(), BoardPictureWidth, BoardPictureHeight);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            DecodePictureAtSize(bytes.data(), bytes.size(), {board.width * scale, board.height * scale}));
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

// Play pressed to the first play frame, at the render scale the argument
// gives; the decode of the picture at that scale's size is the yardstick.
void BM_SharpBuild8x8Photograph(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const GameFolder& folder = Photograph();
    const std::string& picture = folder.pictures[0];
    const double decode = DecodeAtSizeSeconds(picture, scale == 1 ? 1 : scale);
    double built = 0, peakMb = 0, riseMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<RunningGame>(folder.Path());
        game->form->display->SetRenderScale(scale);
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        StartPuzzle(*game, picture);
        built += Seconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        const long peak = StatusKb("VmHWM");
        peakMb = std::max(peakMb, peak / 1024.0);
        riseMb = std::max(riseMb, (peak - before) / 1024.0);
        game.reset();
        state.ResumeTiming();
    }
    const double mean = built / static_cast<double>(state.iterations());
    state.counters["decode_at_size_ms"] = decode * 1e3;
    state.counters["ratio_to_decode"] = mean / decode;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_rise_MB"] = riseMb;
}
BENCHMARK(BM_SharpBuild8x8Photograph)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar::perf
