// velmar_bench: every benchmark, then a table of the game's figures beside
// the limits measured in the same run and the targets they are held to.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "display/ComponentStream.h"
#include "perf/GameBench.h"

namespace velmar::perf {
namespace {

// Converts a time in the run's unit to milliseconds, for example 2500 µs gives 2.5 ms.
double ToMs(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    return value;
}

// The console output as usual; the medians and counters kept for the table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Plain iteration runs are recorded as well as medians, which is how the memory figures,
    // registered without repetitions, reach the table; a later run under the same name overwrites
    // an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The key is the name as registered, without any repetition or aggregate suffix, which
            // is how Row finds it.
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            medianMs_[name] = ToMs(run.GetAdjustedRealTime(), run.time_unit);
            // Counters are stored as "name:key", for example "memory/peak_8x8_640x480:peak_MB".
            for (const auto& [key, counter] : run.counters) counters_[name + ":" + key] = counter.value;
        }
    }

    // The table is printed once every benchmark has reported, so each figure can be set beside its
    // limit.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %12s   %-30s %12s %8s   %-26s %s\n", "figure", "median", "limit", "limit median", "ratio",
                    "target", "met");
        // The last two arguments are an absolute limit in ms and a largest ratio to the limit's
        // median; a zero turns either test off.
        Row("frame/play", "limit/frame_play_memcpy", "< 1 ms and within 4x", 1.0, 4.0);
        Row("frame/play_still", "frame/play", "below 1/10 of a moving frame", 0, 0.1);
        Row("frame/menu", "limit/frame_menu_memcpy", "< 1 ms", 1.0, 0);
        Row("build/8x8_640x480", "limit/decode_640x480", "within 2.5x", 0, 2.5);
        Row("frame/play_8x8_5120x2880", "limit/frame_play_5120x2880_memcpy", "< 1 ms and within 4x", 1.0, 4.0);
        Row("build/8x8_2560x1600", "limit/decode_2560x1600_at_quarter", "within 2.5x", 0, 2.5);
        Row("play/first_frame_8x8_5120x2880", "limit/decode_5120x2880_at_eighth", "within 2x", 0, 2.0);
        Row("thumbnails/page_of_15_2560x1600", "limit/decodes_15_at_eighth", "below 1x (parallel)", 0, 0.999);
        Row("thumbnails/page_of_15_2560x1600_cached", "limit/decodes_15_at_eighth", "below 1x (cached)", 0, 0.999);
        Row("startup/first_frame", "limit/read_archives", "< 250 ms", 250.0, 0);
        Row("keep/8x8_on_frame", "limit/write_file_8x8_resume", "< 1 ms", 1.0, 0);
        Row("keep/8x8_to_disk", "limit/write_file_8x8_resume", "within 1.5x", 0, 1.5);
        MemoryRows();
    }

private:
    double Peak(const std::string& name) {
        // Gives -1 when the figure never ran or has no peak counter.
        return counters_.count(name + ":peak_MB") ? counters_[name + ":peak_MB"] : -1;
    }

    // Peak resident memory of a game in play, beside the game with the
    // 640 x 480 sample.
    void MemoryRows() {
        const double sample = Peak("memory/peak_8x8_640x480");
        // Without the 640 x 480 peak there is nothing to compare against, so no memory rows are
        // printed.
        if (sample <= 0) return;
        auto row = [&](const char* name, const char* target, double limitMb) {
            const double peak = Peak(name);
            if (peak <= 0) return;
            std::printf("%-34s %9.1f MB   %-30s %9.1f MB %8.2f   %-26s %s\n", name, peak, "memory/peak_8x8_640x480",
                        sample, peak / sample, target, peak <= limitMb ? "yes" : "NO");
        };
        row("memory/peak_8x8_2560x1600", "< 50 MB", 50);
        row("memory/peak_8x8_5120x2880", "< 50 MB", 50);
        const double baseline = Peak("memory/peak_8x8_5120x2880");
        // operator[] yields 0 when the counter is absent, and the target then reads "baseline +
        // 0.0 MB".
        const double coefficients = counters_["memory/peak_8x8_5120x2880_progressive:coefficients_MB"];
        char target[64];
        std::snprintf(target, sizeof target, "<= baseline + %.1f MB", coefficients);
        // With coefficients of 40.0 MB and a baseline of 30.0 MB, the progressive peak must be at
        // most 70.0 MB.
        if (baseline > 0) row("memory/peak_8x8_5120x2880_progressive", target, baseline + coefficients);
    }

    void Row(const std::string& figure, const std::string& limit, const char* target, double maxMs, double maxRatio) {
        // A row is skipped unless both the figure and its limit have medians.
        if (!medianMs_.count(figure) || !medianMs_.count(limit)) return;
        const double f = medianMs_[figure], l = medianMs_[limit];
        const double ratio = l > 0 ? f / l : 0;
        // For example f = 0.8 ms and l = 0.25 ms give a ratio of 3.2, so "< 1 ms and within 4x" is
        // met; a limit of 0 gives a ratio of 0.
        const bool met = (maxMs <= 0 || f < maxMs) && (maxRatio <= 0 || ratio <= maxRatio);
        std::printf("%-34s %9.3f ms   %-30s %9.3f ms %8.2f   %-26s %s\n", figure.c_str(), f, limit.c_str(), l, ratio,
                    target, met ? "yes" : "NO");
    }

    std::map<std::string, double> medianMs_;
    std::map<std::string, double> counters_;
};

}  // namespace
}  // namespace velmar::perf

int main(int argc, char** argv) {
    // The child mode is checked before benchmark::Initialize, so its arguments are not parsed as
    // flags and no scenes are built in the child.
    if (argc == 4 && std::strcmp(argv[1], "--peak-memory-child") == 0)
        return velmar::perf::RunPeakMemoryChild(argv[2], argv[3]);
    // For profiling by hand: the same photograph-like pictures the figures use.
    if (argc == 5 && std::strcmp(argv[1], "--write-photo") == 0) {
        // The arguments are width, height and output path; the seed is fixed at 1.
        velmar::WriteWholeFile(argv[4], velmar::perf::MakePhotoJpeg(std::atoi(argv[2]), std::atoi(argv[3]), 1));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The scenes are built once, after the flags are parsed; the registered benchmarks hold them
    // by reference, so they must outlive RunSpecifiedBenchmarks.
    velmar::perf::Scenes scenes;
    velmar::perf::RegisterGameBenchmarks(scenes);
    velmar::perf::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
