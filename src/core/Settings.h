// The player's options, kept in the configuration file.
#pragma once

#include <cstdint>

namespace velmar {

struct Settings {
    bool RotatePieces = false;
    uint8_t GridSizeCode = 1;  // 1..6: pieces per side = code + 2
    bool MusicOn = true;
    uint16_t MusicVolume = 0;  // 0..255
    bool SoundsOn = true;
    uint16_t SoundsVolume = 0;  // 0..255
};

}  // namespace velmar
