// When the next frame is due, as one part of the game sees it once a frame
// has run. After each frame the loop asks the current screen and every timed
// part of the game (the notice, the keeping of the game in progress) one
// question, NextDueFn, and may rest until the earliest answer: a new timed
// behaviour answers it too, or the loop never waits for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace velmar {

class GameContext;

class FrameDue {
public:
    // The next frame is due at once.
    static constexpr FrameDue EveryFrame() { return FrameDue(0, false); }
    // Nothing of this part is due, however long the loop waits.
    static constexpr FrameDue Never() { return FrameDue(std::numeric_limits<uint32_t>::max(), false); }
    // This part needs a frame ms after the last one, whatever that frame
    // drew: the moment a notice goes, or a drift slow enough that frames ms
    // apart still show each of its steps.
    static constexpr FrameDue In(uint32_t ms) { return FrameDue(ms, false); }
    // For ms after the last frame this part only counts time, so frames in
    // between would draw the same picture. It holds only when the last frame
    // drew the picture of the one before: otherwise the next frame is due.
    static constexpr FrameDue StillFor(uint32_t ms) { return FrameDue(ms, true); }

    // Milliseconds after the last frame at which it is due; 0: at once.
    constexpr uint32_t Ms(bool lastFrameRepeated) const { return stillOnly_ && !lastFrameRepeated ? 0 : ms_; }

    constexpr bool operator==(const FrameDue&) const = default;

private:
    constexpr FrameDue(uint32_t ms, bool stillOnly) : ms_(ms), stillOnly_(stillOnly) {}
    uint32_t ms_;
    bool stillOnly_;
};

// The one question: when does this part next need a frame?
using NextDueFn = FrameDue (*)(const GameContext& form);

// The answer of a screen on which something may change at every frame.
inline FrameDue DueEveryFrame(const GameContext&) { return FrameDue::EveryFrame(); }

// The earliest of the answers, in milliseconds after the last frame; 0: the
// next frame is due at once.
constexpr uint32_t EarliestDueMs(std::initializer_list<FrameDue> answers, bool lastFrameRepeated) {
    uint32_t ms = std::numeric_limits<uint32_t>::max();
    for (const FrameDue& due : answers) ms = std::min(ms, due.Ms(lastFrameRepeated));
    return ms;
}

}  // namespace velmar
