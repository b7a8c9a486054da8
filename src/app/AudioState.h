// Music and volume bookkeeping.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar {

struct AudioState {
    std::array<std::string, 11> MusicFiles;  // 1..10 used, relative to AppDir
    int32_t CurrentTrack = -1;               // -1 none yet, 0 after StopMusic
    int32_t MusicNotifyState = 0;            // 2: the next notice starts playing
    uint8_t SavedMusicVolume = 0;
    uint8_t SavedSoundsVolume = 0;
    std::vector<std::string> SoundsPlayed;   // effects requested since start, for replays
};

}  // namespace velmar
