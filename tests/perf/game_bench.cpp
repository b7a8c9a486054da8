// The game's performance figures, each measured beside the physical limit
// of its work in the same run: see the README's "Performance" section. The
// summary table at the end pairs them (perf/bench_main.cpp).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "core/FileUtil.h"
#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/MenuScreens.h"
#include "perf/GameBench.h"
#include "perf/PerfScenes.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "records/GameInProgress.h"
#include "records/PictureScan.h"
#include "records/ResumeFile.h"
#include "support/JpegWriter.h"
#include "ui/BackgroundWriter.h"

namespace velmar::perf {

namespace {

// libjpeg-turbo on its own: the whole picture (or 1/denominator of it) into
// one RGB buffer, nothing more.
size_t DecodeOnly(const std::vector<uint8_t>& jpeg, int denominator, std::vector<uint8_t>& out) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // With libjpeg's standard error manager, a stream that cannot be decoded ends the process
    // rather than returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    // libjpeg-turbo scales by this denominator: 5120 x 2880 at 8 gives 640 x 360, or 691,200 RGB
    // bytes.
    info.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    // out is reused between calls, so after the first iteration a decode of the same size does no
    // allocation.
    out.resize(rowBytes * info.output_height);
    // Each scanline is decoded straight into its place in out.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Returns the size so DoNotOptimize has a value to keep the decode alive.
    return out.size();
}

void CopyBytes(benchmark::State& state, uint64_t bytes) {
    // Both buffers are made before the loop, so only the copy is timed.
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        // These two calls keep the compiler from dropping the copy as unused.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Every figure is the aggregate of a few repetitions, in the unit it reads best in.
void Repeated(benchmark::internal::Benchmark* figure, benchmark::TimeUnit unit, int repetitions) {
    figure->Unit(unit)->Repetitions(repetitions)->ReportAggregatesOnly(true);
}

}  // namespace

// Coefficients a progressive JPEG's decoder holds for the whole picture.
double CoefficientBufferMb(const std::vector<uint8_t>& jpeg) {
    // Only the header is read; jpeg_read_header fills comp_info with each component's block counts
    // and sampling factors.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    double bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        // Block counts are rounded up in integer arithmetic to whole multiples of the sampling
        // factor: 641 blocks with a factor of 2 become 642.
        const double across = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
        const double down = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
        // Each 8 x 8 block holds DCTSIZE2 (64) coefficients of JCOEF; at 2 bytes each, the 640 x
        // 360 luma blocks of a 5120 x 2880 picture take 29,491,200 bytes.
        bytes += across * down * DCTSIZE2 * sizeof(JCOEF);
    }
    jpeg_destroy_decompress(&info);
    // The result is in units of 1024 x 1024 bytes.
    return bytes / (1024.0 * 1024.0);
}

// The photographs' thumbnails are made away from the frame loop: the page
// is complete once the last of them is in the image list.
void WaitForThumbnails(TMainForm& form) {
    while (CollectThumbnails(form)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void PlayUntilCarried(RunningGame& game, const std::string& picture, std::unique_ptr<CarriedGroup>& group) {
    StartPuzzle(game, picture);
    group = std::make_unique<CarriedGroup>(game);
    // Eight wobbles run the pointer twice round its four-step loop.
    for (int i = 0; i < 8; ++i) {
        group->Wobble();
        game.Frame();
    }
}

// Members are built in their declared order, so every folder exists before the game that opens it;
// moving a game field above its folder in Scenes would open a folder that is not yet made.
Scenes::Scenes()
    : small(640, 480, 1),
      large(2560, 1600, 15),
      photo(5120, 2880, 1),
      progressive(16, 16, 1),
      play(small.Path()),
      menu(large.Path()),
      photoPlay(photo.Path()),
      group(nullptr) {
    // A phone's portrait photograph: stored sideways with its orientation.
    WriteWholeFile(large.pictures[0], testing::WithExifOrientation(ReadWholeFile(large.pictures[0]), 6));
    // The progressive folder's 16 x 16 picture is overwritten under the same path with a 5120 x
    // 2880 progressive JPEG.
    WriteWholeFile(progressive.pictures[0], MakePhotoJpeg(5120, 2880, 7, true));
    progressiveCoefficientsMb = CoefficientBufferMb(ReadWholeFile(progressive.pictures[0]));
    // The cache path is this string, used only by the cached thumbnail figure.
    cache = large.Path() + "cache/thumbnails/normal/";
    // Each frame measured moves the carried group, so it is drawn in full.
    PlayUntilCarried(play, small.pictures[0], group);
    group->Wobble();
    // playBytes is the byte count of that moving frame; the memcpy limit copies exactly this many
    // bytes.
    playBytes = FrameBytes(play);
    PlayUntilCarried(photoPlay, photo.pictures[0], photoGroup);
    photoGroup->Wobble();
    photoPlayBytes = FrameBytes(photoPlay);
    // The photograph is held in memory, so the decode limit does not include a disk read.
    photoJpeg = ReadWholeFile(photo.pictures[0]);
    OpenNewGameScreen(menu);
    menuBytes = FrameBytes(menu);
    // Picture 0 is the one stored sideways; the build and memory figures use picture 1.
    for (const auto& path : large.pictures) largeJpegs.push_back(ReadWholeFile(path));
    smallJpeg = ReadWholeFile(small.pictures[0]);
}

Scenes::~Scenes() = default;

void RegisterGameBenchmarks(Scenes& scenes) {
    auto ms = benchmark::kMillisecond;
    Repeated(benchmark::RegisterBenchmark("frame/play",
                                          [&scenes](benchmark::State& state) {
                                              for (auto _ : state) {
                                                  // The group and its step counter persist across
                                                  // iterations and repetitions, so the pointer keeps
                                                  // circling and every timed frame moves the group.
                                                  scenes.group->Wobble();
                                                  scenes.play.Frame();
                                              }
                                              state.counters["bytes"] = static_cast<double>(scenes.playBytes);
                                          }),
             benchmark::kMicrosecond, 5);
    // The same screen left alone: the clock turns every second of its time,
    // and in between the frame is drawn as the one before.
    Repeated(benchmark::RegisterBenchmark("frame/play_still",
                                          [&scenes](benchmark::State& state) {
                                              // No events are queued, so the group stays still.
                                              for (auto _ : state) scenes.play.Frame();
                                          }),
             benchmark::kMicrosecond, 5);
    Repeated(benchmark::RegisterBenchmark("limit/frame_play_memcpy",
                                          [&scenes](benchmark::State& state) { CopyBytes(state, scenes.playBytes); }),
             benchmark::kMicrosecond, 5);

    Repeated(benchmark::RegisterBenchmark("frame/play_8x8_5120x2880",
                                          [&scenes](benchmark::State& state) {
                                              for (auto _ : state) {
                                                  scenes.photoGroup->Wobble();
                                                  scenes.photoPlay.Frame();
                                              }
                                              state.counters["bytes"] = static_cast<double>(scenes.photoPlayBytes);
                                          }),
             benchmark::kMicrosecond, 5);
    Repeated(
        benchmark::RegisterBenchmark("limit/frame_play_5120x2880_memcpy",
                                     [&scenes](benchmark::State& state) { CopyBytes(state, scenes.photoPlayBytes); }),
        benchmark::kMicrosecond, 5);

    // Play pressed to the first play frame: the picture's one decode (its
    // check hands it to the build), the cutting and the frame.
    Repeated(benchmark::RegisterBenchmark("play/first_frame_8x8_5120x2880",
                                          [&scenes](benchmark::State& state) {
                                              for (auto _ : state) {
                                                  state.PauseTiming();
                                                  // Making and destroying the game are left out of the
                                                  // timing; only StartPuzzle, from setting the screen
                                                  // through the first frame, is measured.
                                                  auto game = std::make_unique<RunningGame>(scenes.photo.Path());
                                                  state.ResumeTiming();
                                                  StartPuzzle(*game, scenes.photo.pictures[0]);
                                                  state.PauseTiming();
                                                  game.reset();
                                                  state.ResumeTiming();
                                              }
                                          }),
             ms, 3);
    Repeated(benchmark::RegisterBenchmark("limit/decode_5120x2880_at_eighth",
                                          [&scenes](benchmark::State& state) {
                                              std::vector<uint8_t> rgb;
                                              for (auto _ : state)
                                                  benchmark::DoNotOptimize(DecodeOnly(scenes.photoJpeg, 8, rgb));
                                          }),
             ms, 3);

    Repeated(benchmark::RegisterBenchmark("frame/menu",
                                          [&scenes](benchmark::State& state) {
                                              // The menu game was settled on the new-game screen
                                              // while the scenes were built.
                                              for (auto _ : state) scenes.menu.Frame();
                                              state.counters["bytes"] = static_cast<double>(scenes.menuBytes);
                                          }),
             benchmark::kMicrosecond, 5);
    Repeated(benchmark::RegisterBenchmark("limit/frame_menu_memcpy",
                                          [&scenes](benchmark::State& state) { CopyBytes(state, scenes.menuBytes); }),
             benchmark::kMicrosecond, 5);

    struct BuildCase {
        const char* figure;
        const char* limit;
        bool large;
    };
    for (const BuildCase c : {BuildCase{"build/8x8_640x480", "limit/decode_640x480", false},
                              BuildCase{"build/8x8_2560x1600", "limit/decode_2560x1600_at_quarter", true}}) {
        Repeated(benchmark::RegisterBenchmark(c.figure,
                                              [&scenes, c](benchmark::State& state) {
                                                  // The game is made once, before the timing loop, and
                                                  // its settings are set as in StartPuzzle.
                                                  RunningGame game(c.large ? scenes.large.Path() : scenes.small.Path());
                                                  TMainForm& form = *game.form;
                                                  form.settings.GridSizeCode = 6;
                                                  form.settings.RotatePieces = false;
                                                  form.menu.PictureList = {c.large ? scenes.large.pictures[1]
                                                                                   : scenes.small.pictures[0]};
                                                  form.menu.PictureIndex = 0;
                                                  for (auto _ : state) {
                                                      state.PauseTiming();
                                                      // Freeing the previous puzzle's sprites is untimed,
                                                      // so each timed BuildPuzzle starts from an engine
                                                      // with no sprites.
                                                      form.playEngine->Engine().FreeChildren();
                                                      state.ResumeTiming();
                                                      BuildPuzzle(form);
                                                  }
                                              }),
                 ms, 3);
        Repeated(benchmark::RegisterBenchmark(c.limit,
                                              [&scenes, c](benchmark::State& state) {
                                                  // A 2560 x 1600 photograph is decoded at a quarter: 640 x 400.
                                                  const auto& jpeg = c.large ? scenes.largeJpegs[1] : scenes.smallJpeg;
                                                  std::vector<uint8_t> rgb;
                                                  for (auto _ : state)
                                                      benchmark::DoNotOptimize(DecodeOnly(jpeg, c.large ? 4 : 1, rgb));
                                              }),
                 ms, 3);
    }

    Repeated(benchmark::RegisterBenchmark("thumbnails/page_of_15_2560x1600",
                                          [&scenes](benchmark::State& state) {
                                              RunningGame game(scenes.large.Path());
                                              TMainForm& form = *game.form;
                                              // The first scan and wait run before the timing
                                              // loop.
                                              ScanPictures(form, 1);
                                              WaitForThumbnails(form);
                                              for (auto _ : state) {
                                                  // The page is marked not done and every thumbnail
                                                  // slot is set to -1, so each timed scan makes the
                                                  // whole page again.
                                                  form.menu.MarkPage(1, false);
                                                  form.menu.Thumbnails.assign(form.menu.Thumbnails.size(), -1);
                                                  ScanPictures(form, 1);
                                                  WaitForThumbnails(form);
                                              }
                                          }),
             ms, 3);
    Repeated(benchmark::RegisterBenchmark("limit/decodes_15_at_eighth",
                                          [&scenes](benchmark::State& state) {
                                              std::vector<uint8_t> rgb;
                                              // The fifteen decodes run one after another, so a
                                              // page faster than this, a ratio below 1, shows that
                                              // its work overlapped.
                                              for (auto _ : state)
                                                  for (const auto& jpeg : scenes.largeJpegs)
                                                      benchmark::DoNotOptimize(DecodeOnly(jpeg, 8, rgb));
                                          }),
             ms, 3);
    // The second visit of the page: every thumbnail from the shared cache.
    Repeated(benchmark::RegisterBenchmark("thumbnails/page_of_15_2560x1600_cached",
                                          [&scenes](benchmark::State& state) {
                                              RunningGame game(scenes.large.Path());
                                              TMainForm& form = *game.form;
                                              // The cache folder is set before any scan, so the
                                              // timed passes all run with it in place.
                                              form.shell.ThumbnailCacheFolder = scenes.cache;
                                              ScanPictures(form, 1);
                                              WaitForThumbnails(form);
                                              for (auto _ : state) {
                                                  form.menu.MarkPage(1, false);
                                                  form.menu.Thumbnails.assign(form.menu.Thumbnails.size(), -1);
                                                  ScanPictures(form, 1);
                                                  WaitForThumbnails(form);
                                              }
                                          }),
             ms, 3);

    Repeated(benchmark::RegisterBenchmark("startup/first_frame",
                                          [&scenes](benchmark::State& state) {
                                              for (auto _ : state) {
                                                  // A new game each iteration: construction and the
                                                  // frames up to the first present are timed;
                                                  // destruction is not.
                                                  auto game = std::make_unique<RunningGame>(scenes.small.Path());
                                                  while (game->platform.PresentCount() == 0) game->Frame();
                                                  state.PauseTiming();
                                                  game.reset();
                                                  state.ResumeTiming();
                                              }
                                          }),
             ms, 3);
    Repeated(benchmark::RegisterBenchmark(
                 "limit/read_archives",
                 [&scenes](benchmark::State& state) {
                     for (auto _ : state) {
                         // Both archives are read whole, the least work any start needs.
                         benchmark::DoNotOptimize(ReadWholeFile(scenes.small.Path() + "velmar.dxg").data());
                         benchmark::DoNotOptimize(ReadWholeFile(scenes.small.Path() + "sounds.dxg").data());
                     }
                 }),
             ms, 3);

    // Keeping the game in progress: what a frame pays (the 8x8 game captured
    // and handed to the writer's thread) and the whole write to the disk
    // that thread then makes, beside writing that many bytes on their own.
    Repeated(benchmark::RegisterBenchmark("keep/8x8_on_frame",
                                          [&scenes](benchmark::State& state) {
                                              // Runs on the shared play game, whose group is still
                                              // carried.
                                              TMainForm& form = *scenes.play.form;
                                              for (auto _ : state) {
                                                  KeepGameInProgress(form);
                                                  state.PauseTiming();
                                                  // The flush is untimed, so only capture and handoff
                                                  // count, and the writer is idle before the next
                                                  // iteration.
                                                  form.writer->Flush();
                                                  state.ResumeTiming();
                                              }
                                          }),
             ms, 3);
    Repeated(benchmark::RegisterBenchmark("keep/8x8_to_disk",
                                          [&scenes](benchmark::State& state) {
                                              TMainForm& form = *scenes.play.form;
                                              for (auto _ : state) {
                                                  KeepGameInProgress(form);
                                                  form.writer->Flush();
                                              }
                                          }),
             ms, 3);
    Repeated(benchmark::RegisterBenchmark(
                 "limit/write_file_8x8_resume",
                 [&scenes](benchmark::State& state) {
                     // The limit writes to its own file, with as many bytes as the resume file
                     // written by the keep just above.
                     const std::string path = scenes.play.form->shell.Paths.saves + "limit.bin";
                     KeepGameInProgress(*scenes.play.form);
                     scenes.play.form->writer->Flush();
                     const std::string bytes(ReadWholeFile(scenes.play.form->shell.Paths.saves + ResumeFileName).size(),
                                             'x');
                     // The write uses the same atomic file call, so the figures differ only by the
                     // capture and encoding around it.
                     for (auto _ : state) WriteFileAtomically(path, bytes);
                 }),
             ms, 3);

    // Each in a fresh process: the game with the 640 x 480 sample is the
    // limit the photographs' peaks are measured against.
    struct MemoryCase {
        const char* name;
        const GameFolder* folder;
    };
    for (const MemoryCase m :
         {MemoryCase{"memory/peak_8x8_640x480", &scenes.small}, MemoryCase{"memory/peak_8x8_2560x1600", &scenes.large},
          MemoryCase{"memory/peak_8x8_5120x2880", &scenes.photo},
          MemoryCase{"memory/peak_8x8_5120x2880_progressive", &scenes.progressive}}) {
        benchmark::RegisterBenchmark(
            m.name,
            [&scenes, m](benchmark::State& state) {
                long peakKb = 0;
                for (auto _ : state)
                    peakKb = PeakOfChild(m.folder->Path(), m.folder->pictures[m.folder == &scenes.large ? 1 : 0]);
                // Kilobytes become MB by dividing by 1024.
                state.counters["peak_MB"] = peakKb / 1024.0;
                // Every memory figure carries this counter; the table reads it only from the
                // progressive one.
                state.counters["coefficients_MB"] = scenes.progressiveCoefficientsMb;
            })
            ->Iterations(1)
            ->Unit(ms);
    }
}

// The child's side of the memory figure: a fresh process that plays the
// puzzle for a while and reports its own peak.
int RunPeakMemoryChild(const std::string& dir, const std::string& picture) {
    // This runs in a fresh process, so ru_maxrss covers only this one game.
    RunningGame game(dir);
    StartPuzzle(game, picture);
    CarriedGroup group(game);
    // Sixty wobble frames keep the group moving while the peak builds.
    for (int i = 0; i < 60; ++i) {
        group.Wobble();
        game.Frame();
    }
    // The peak is the child's only output on stdout, and the parent reads it.
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

long PeakOfChild(const std::string& dir, const std::string& picture) {
    // /proc/<pid>/exe runs this same binary again on Linux, and each argument is single-quoted for
    // the shell.
    const std::string command =
        "'/proc/" + std::to_string(getpid()) + "/exe' --peak-memory-child '" + dir + "' '" + picture + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("Cannot start the memory child");
    long kb = 0;
    // If no number is read, the result is -1, so peak_MB is negative and the summary leaves that
    // row out.
    if (std::fscanf(pipe, "%ld", &kb) != 1) kb = -1;
    // pclose waits for the child to finish.
    pclose(pipe);
    return kb;
}

}  // namespace velmar::perf
