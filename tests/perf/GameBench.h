// The scenes every game benchmark shares, made once per run, and the
// registration of the figures and their limits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "perf/PerfScenes.h"

namespace velmar::perf {

struct Scenes {
    Scenes();
    ~Scenes();
    GameFolder small;        // one 640 x 480 photograph
    GameFolder large;        // fifteen 2560 x 1600 photographs, the first stored sideways
    GameFolder photo;        // one 5120 x 2880 photograph
    GameFolder progressive;  // one 5120 x 2880 progressive photograph
    std::string cache;       // a thumbnail cache of the large photographs' page
    RunningGame play;        // 8x8 of the small photograph, a group carried
    RunningGame menu;        // the new-game screen over the large photographs
    RunningGame photoPlay;   // 8x8 of the 5120 x 2880 photograph, a group carried
    std::unique_ptr<CarriedGroup> group;
    std::unique_ptr<CarriedGroup> photoGroup;
    uint64_t photoPlayBytes = 0;
    std::vector<uint8_t> photoJpeg;
    double progressiveCoefficientsMb = 0;  // the decoder's whole-picture buffer
    uint64_t playBytes = 0;
    uint64_t menuBytes = 0;
    std::vector<std::vector<uint8_t>> largeJpegs;
    std::vector<uint8_t> smallJpeg;
};

void RegisterGameBenchmarks(Scenes& scenes);

int RunPeakMemoryChild(const std::string& dir, const std::string& picture);
long PeakOfChild(const std::string& dir, const std::string& picture);

}  // namespace velmar::perf
