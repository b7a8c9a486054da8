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
    GameFolder small;   // one 640 x 480 photograph
    GameFolder large;   // fifteen 2560 x 1600 photographs
    RunningGame play;   // 8x8 of the small photograph, a group carried
    RunningGame menu;   // the new-game screen over the large photographs
    std::unique_ptr<CarriedGroup> group;
    uint64_t playBytes = 0;
    uint64_t menuBytes = 0;
    std::vector<std::vector<uint8_t>> largeJpegs;
    std::vector<uint8_t> smallJpeg;
};

void RegisterGameBenchmarks(Scenes& scenes);

int RunPeakMemoryChild(const std::string& dir, const std::string& picture);
long PeakOfChild(const std::string& dir, const std::string& picture);

}  // namespace velmar::perf
