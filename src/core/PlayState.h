// Progress of the puzzle being played.
#pragma once

#include <cstdint>

namespace velmar {

struct PlayState {
    bool GameInProgress = false;
    bool PlayVisited = false;
    bool PuzzleComplete = false;
    uint32_t PlayTimeMs = 0;
    // Milliseconds the finished picture has been shown, while not paused.
    int32_t FinishedTime = 0;
    int32_t StageTrack = 0;

    // Playing time since the last completion test.
    int32_t CompletionCheckMs = 0;
    // Top-left corner of the assembled picture, fixed at completion.
    int32_t PictureLeft = 0;
    int32_t PictureTop = 0;

    // A carried piece snapped in this frame's first move pass, and by how much.
    bool SnapMoved = false;
    int32_t SnapDX = 0;
    int32_t SnapDY = 0;
};

}  // namespace velmar
