// The game's own settings beyond the options of velmar.cfg, kept in
// settings.ini beside it (records/SettingsFile.h lists them).
#pragma once

#include <cstdint>

namespace velmar {

struct Preferences {
    // A track that has played to its end starts again.
    bool RepeatMusic = false;
    // How the board is shown: LookSharp draws it at the screen's own
    // multiple of 800x600 in 24-bit colour, LookClassic as 800x600 in
    // 16-bit colour. Chosen once at start.
    static constexpr int32_t LookSharp = 0;
    static constexpr int32_t LookClassic = 1;
    int32_t Look = LookSharp;
};

}  // namespace velmar
