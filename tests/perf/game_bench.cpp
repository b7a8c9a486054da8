// The game's performance figures, each measured beside the physical limit
// of its work in the same run: see the README's "Performance" section. The
// summary table at the end pairs them (perf/bench_main.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/Screens.h"
#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/BackgroundWriter.h"
#include "menus/BrennoUtil.h"
#include "menus/GameInProgress.h"
#include "menus/PictureScan.h"
#include "menus/ResumeFile.h"
#include "perf/GameBench.h"
#include "perf/PerfScenes.h"
#include "puzzle/BuildPuzzle.h"

namespace velmar::perf {

namespace {

// libjpeg-turbo on its own: the whole picture (or 1/denominator of it) into
// one RGB buffer, nothing more.
size_t DecodeOnly(const std::vector<uint8_t>& jpeg, int denominator, std::vector<uint8_t>& out) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    out.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out.size();
}

void CopyBytes(benchmark::State& state, uint64_t bytes) {
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

Scenes::Scenes()
    : small(640, 480, 1), large(2560, 1600, 15), play(small.Path()), menu(large.Path()), group(nullptr) {
    StartPuzzle(play, small.pictures[0]);
    group = std::make_unique<CarriedGroup>(play);
    for (int i = 0; i < 8; ++i) {
        group->Wobble();
        play.Frame();
    }
    playBytes = FrameBytes(play);
    OpenNewGameScreen(menu);
    menuBytes = FrameBytes(menu);
    for (const auto& path : large.pictures) largeJpegs.push_back(ReadWholeFile(path));
    smallJpeg = ReadWholeFile(small.pictures[0]);
}

Scenes::~Scenes() = default;

void RegisterGameBenchmarks(Scenes& scenes) {
    auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("frame/play", [&scenes](benchmark::State& state) {
        for (auto _ : state) {
            scenes.group->Wobble();
            scenes.play.Frame();
        }
        state.counters["bytes"] = static_cast<double>(scenes.playBytes);
    })->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("limit/frame_play_memcpy", [&scenes](benchmark::State& state) {
        CopyBytes(state, scenes.playBytes);
    })->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

    benchmark::RegisterBenchmark("frame/menu", [&scenes](benchmark::State& state) {
        for (auto _ : state) scenes.menu.Frame();
        state.counters["bytes"] = static_cast<double>(scenes.menuBytes);
    })->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("limit/frame_menu_memcpy", [&scenes](benchmark::State& state) {
        CopyBytes(state, scenes.menuBytes);
    })->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

    struct BuildCase {
        const char* figure;
        const char* limit;
        bool large;
    };
    for (const BuildCase c : {BuildCase{"build/8x8_640x480", "limit/decode_640x480", false},
                              BuildCase{"build/8x8_2560x1600", "limit/decode_2560x1600", true}}) {
        benchmark::RegisterBenchmark(c.figure, [&scenes, c](benchmark::State& state) {
            RunningGame game(c.large ? scenes.large.Path() : scenes.small.Path());
            TMainForm& form = *game.form;
            form.settings.GridSizeCode = 6;
            form.settings.RotatePieces = false;
            form.menu.PictureList = {c.large ? scenes.large.pictures[0] : scenes.small.pictures[0]};
            form.menu.PictureIndex = 0;
            for (auto _ : state) {
                state.PauseTiming();
                form.DXSpriteEngine->Engine().FreeChildren();
                state.ResumeTiming();
                BuildPuzzle(form);
            }
        })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(c.limit, [&scenes, c](benchmark::State& state) {
            const auto& jpeg = c.large ? scenes.largeJpegs[0] : scenes.smallJpeg;
            std::vector<uint8_t> rgb;
            for (auto _ : state) benchmark::DoNotOptimize(DecodeOnly(jpeg, 1, rgb));
        })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
    }

    benchmark::RegisterBenchmark("thumbnails/page_of_15_2560x1600", [&scenes](benchmark::State& state) {
        RunningGame game(scenes.large.Path());
        TMainForm& form = *game.form;
        ScanPictures(form, 1);
        for (auto _ : state) {
            form.menu.PageLoaded[1] = false;
            ScanPictures(form, 1);
        }
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("limit/decodes_15_at_quarter", [&scenes](benchmark::State& state) {
        std::vector<uint8_t> rgb;
        for (auto _ : state)
            for (const auto& jpeg : scenes.largeJpegs) benchmark::DoNotOptimize(DecodeOnly(jpeg, 4, rgb));
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);

    benchmark::RegisterBenchmark("startup/first_frame", [&scenes](benchmark::State& state) {
        for (auto _ : state) {
            auto game = std::make_unique<RunningGame>(scenes.small.Path());
            while (game->platform.PresentCount() == 0) game->Frame();
            state.PauseTiming();
            game.reset();
            state.ResumeTiming();
        }
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("limit/read_archives", [&scenes](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ReadWholeFile(scenes.small.Path() + "velmar.dxg").data());
            benchmark::DoNotOptimize(ReadWholeFile(scenes.small.Path() + "sounds.dxg").data());
        }
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);

    // Keeping the game in progress: what a frame pays (the 8x8 game captured
    // and handed to the writer's thread) and the whole write to the disk
    // that thread then makes, beside writing that many bytes on their own.
    benchmark::RegisterBenchmark("keep/8x8_on_frame", [&scenes](benchmark::State& state) {
        TMainForm& form = *scenes.play.form;
        for (auto _ : state) {
            KeepGameInProgress(form);
            state.PauseTiming();
            form.writer->Flush();
            state.ResumeTiming();
        }
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("keep/8x8_to_disk", [&scenes](benchmark::State& state) {
        TMainForm& form = *scenes.play.form;
        for (auto _ : state) {
            KeepGameInProgress(form);
            form.writer->Flush();
        }
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("limit/write_file_8x8_resume", [&scenes](benchmark::State& state) {
        const std::string path = scenes.play.form->shell.Paths.saves + "limit.bin";
        KeepGameInProgress(*scenes.play.form);
        scenes.play.form->writer->Flush();
        const std::string bytes(ReadWholeFile(scenes.play.form->shell.Paths.saves + ResumeFileName).size(), 'x');
        for (auto _ : state) WriteFileAtomically(path, bytes);
    })->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);

    benchmark::RegisterBenchmark("memory/peak_8x8_2560x1600", [&scenes](benchmark::State& state) {
        long peakKb = 0;
        for (auto _ : state) peakKb = PeakOfChild(scenes.large.Path(), scenes.large.pictures[0]);
        state.counters["peak_MB"] = peakKb / 1024.0;
        state.counters["pixels16_MB"] = 2560.0 * 1600 * 2 / (1024.0 * 1024.0);
    })->Iterations(1)->Unit(ms);
}

// The child's side of the memory figure: a fresh process that plays the
// puzzle for a while and reports its own peak.
int RunPeakMemoryChild(const std::string& dir, const std::string& picture) {
    RunningGame game(dir);
    StartPuzzle(game, picture);
    CarriedGroup group(game);
    for (int i = 0; i < 60; ++i) {
        group.Wobble();
        game.Frame();
    }
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

long PeakOfChild(const std::string& dir, const std::string& picture) {
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --peak-memory-child '" + dir + "' '" +
                                picture + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("Cannot start the memory child");
    long kb = 0;
    if (std::fscanf(pipe, "%ld", &kb) != 1) kb = -1;
    pclose(pipe);
    return kb;
}

}  // namespace velmar::perf
