// Music and volume bookkeeping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/NumberedList.h"

namespace velmar {

// At least this many of the latest effects stay in SoundsPlayed.
inline constexpr size_t SoundsPlayedKept = 1024;

struct AudioState {
    NumberedList<std::string, 10> MusicFiles;  // by track number, relative to AppDir
    int32_t CurrentTrack = -1;                 // -1 none yet, 0 after StopMusic
    int32_t MusicNotifyState = 0;              // 2: the next notice starts playing
    uint8_t SavedMusicVolume = 0;
    uint8_t SavedSoundsVolume = 0;
    std::vector<std::string> SoundsPlayed;  // latest effects requested (see SoundsPlayedKept), for replays
};

}  // namespace velmar
