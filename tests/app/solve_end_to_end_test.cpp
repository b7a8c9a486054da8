// A whole puzzle played through the driver's solve step: only input events
// reach the game, and the finished picture leads on to the scores.
#include <algorithm>
#include <gtest/gtest.h>

#include "core/Screen.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "menus/MenuScreens.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "play/PlaySprites.h"
#include "support/PlayGame.h"

namespace velmar::testing {
namespace {

struct SolveCase {
    int gridSizeCode;
    bool rotate;
    uint32_t seed;
};

class SolveEndToEnd : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveEndToEnd, SolvesAndMovesOnToTheScores) {
    const SolveCase c = GetParam();
    PlayGame play({c.gridSizeCode, c.rotate, c.seed, 480, 360});
    TMainForm& form = play.Form();
    ASSERT_TRUE(form.play.GameInProgress);
    if (c.rotate) {
        const auto pieces = play.Pieces();
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [](PieceSprite* p) { return p->Rotation != 0; }));
    }
    ScriptRunner runner(play.game->platform, form, 16);
    RegisterPlaySteps(runner);
    runner.Step("frames 2");
    runner.Step("solve");

    ASSERT_TRUE(form.play.PuzzleComplete);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    // The finished picture shows in full on the board.
    const auto& puzzle = form.puzzle;
    EXPECT_GE(form.play.PictureLeft, 0);
    EXPECT_GE(form.play.PictureTop, 0);
    EXPECT_LE(form.play.PictureLeft + puzzle.GridN * puzzle.CellWidth, 800);
    EXPECT_LE(form.play.PictureTop + puzzle.GridN * puzzle.CellHeight, 600);
    const auto& sounds = form.audio.SoundsPlayed;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "applause01"), 1);
    const uint32_t stoppedAt = form.play.PlayTimeMs;
    runner.Step("wait 3900");
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    runner.Step("wait 300");
    // Left through the finish, not through Escape (which clears PlayVisited).
    EXPECT_NE(form.shell.CurrentScreen, Screen::Play);
    EXPECT_TRUE(form.play.PlayVisited);
    EXPECT_EQ(form.play.PlayTimeMs, stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(Grids, SolveEndToEnd,
                         ::testing::Values(SolveCase{1, false, 7}, SolveCase{1, true, 8}, SolveCase{3, true, 9},
                                           SolveCase{6, true, 10}));

}  // namespace
}  // namespace velmar::testing
