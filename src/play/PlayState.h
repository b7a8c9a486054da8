// Progress of the puzzle being played.
#pragma once

#include <cstdint>

namespace velmar {

struct PlayState {
    bool GameInProgress = false;
    bool PlayVisited = false;
    bool PuzzleComplete = false;
    uint32_t PlayTimeMs = 0;
    double FinishedTime = 0;
    int32_t StageTrack = 0;
};

}  // namespace velmar
