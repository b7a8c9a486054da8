// The loop's rest: the earliest moment any part of the game answers, where a
// screen's still moment counts only after a frame that repeated its picture.
#include <gtest/gtest.h>

#include "ui/FrameDue.h"

namespace velmar {
namespace {

TEST(FrameDue, TheEarliestAnswerWins) {
    const FrameDue play = FrameDue::StillFor(400);
    const FrameDue drift = FrameDue::In(48);
    const FrameDue notice = FrameDue::In(120);
    const FrameDue none = FrameDue::Never();
    struct Case {
        const char* what;
        FrameDue screen, notice, keeping;
        bool repeated;
        uint32_t ms;
    };
    const Case cases[] = {
        {"play, counting time", play, none, none, true, 400},
        {"play, the picture changed", play, none, none, false, 0},
        {"play, the notice goes first", play, notice, none, true, 120},
        {"play, the notice cannot wait for a changed picture", play, notice, none, false, 0},
        {"drift, whatever the frame drew", drift, none, none, false, 48},
        {"drift, the notice sooner", drift, FrameDue::In(20), none, false, 20},
        {"drift, a notice not yet drawn", drift, FrameDue::EveryFrame(), none, true, 0},
        {"a screen that moves at every frame", FrameDue::EveryFrame(), none, none, true, 0},
        {"keeping due before the clock", play, none, FrameDue::In(30), true, 30},
        {"a still moment of 0 ms", FrameDue::StillFor(0), none, none, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EarliestDueMs({c.screen, c.notice, c.keeping}, c.repeated), c.ms) << c.what;
}

}  // namespace
}  // namespace velmar
