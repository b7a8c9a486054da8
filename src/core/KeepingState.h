// What the game last handed to the disk, so that it writes the settings and
// the game in progress again only when they changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PuzzleState.h"

namespace velmar {

// Play time after which a game in which something changed is written again.
constexpr uint32_t KeepGameEveryMs = 30000;

struct KeepingState {
    // velmar.cfg's bytes as last handed over (or read at start).
    std::string ConfigKept;
    // settings.ini's lines as read (what the game does not know is written
    // back as it was) and its bytes as last handed over or read.
    std::vector<std::string> SettingsLines;
    std::string SettingsKept;
    // resume.sav's bytes as last handed over, play time and check sum
    // zeroed; empty while no game is kept.
    std::vector<uint8_t> GameKept;
    JoinTable JoinsKept{};
    uint32_t GameKeptAtMs = 0;  // play time of the last check
    // A file could not be written: the player has been told, once a run.
    bool TroubleShown = false;
};

}  // namespace velmar
