// The frame loop rests while nothing is due. A game that rests must play
// exactly as one that runs every frame: the time it did not run reaches the
// next frame as its lag, and the frames it left out would have drawn the
// picture already on the screen.
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

#include "display/Sprite.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "drive/StateDump.h"
#include "menus/MenuScreens.h"
#include "play/PlayScreen.h"
#include "play/PlaySprites.h"
#include "support/MenuTestGame.h"
#include "support/PlayGame.h"
#include "support/TestGame.h"
#include "ui/MenuFramework.h"

namespace velmar::testing {
namespace {

// Everything a left-out frame could have changed: the dump, the counters
// that are not in it, each sprite's hover marks and animation, and the
// picture on the screen.
std::string Fingerprint(PlayGame& game) {
    TMainForm& form = game.Form();
    std::string dump = DumpState(form).Text();
    for (size_t at; (at = dump.find(game.dir.Str())) != std::string::npos;)
        dump.replace(at, game.dir.Str().size(), "<dir>/");
    std::ostringstream out;
    out << dump << "\ncheck " << form.play.CompletionCheckMs << " kept " << form.keeping.GameKeptAtMs << " notice "
        << form.notice.ShownMs << " click " << form.menu.ClickTimer << " finished " << form.play.FinishedTime << "\n";
    TSpriteEngine& engine = form.playEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i) {
        if (auto* sprite = dynamic_cast<PlayImageSprite*>(engine.Child(i)))
            out << sprite->X << ',' << sprite->Y << " hover " << sprite->HoverTicks << " frame " << sprite->FramePos
                << "\n";
    }
    uint64_t hash = 1469598103934665603ull;
    for (uint16_t pixel : game.game->platform.LastFrame()) hash = (hash ^ pixel) * 1099511628211ull;
    out << "screen " << hash;
    return out.str();
}

// When the picture on the screen changed, and to what: a game that rests
// must show the player the same pictures at the same moments.
struct ScreenChanges {
    explicit ScreenChanges(HeadlessPlatform& platform) {
        platform.SetPresentObserver([this, &platform](const uint16_t* pixels, int width, int height, int pitch) {
            std::vector<uint16_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int y = 0; y < height; ++y)
                std::copy_n(pixels + static_cast<size_t>(y) * pitch, width,
                            frame.begin() + static_cast<long>(y) * width);
            if (frame == last) return;
            last = std::move(frame);
            uint64_t hash = 1469598103934665603ull;
            for (uint16_t pixel : last) hash = (hash ^ pixel) * 1099511628211ull;
            log.push_back(std::to_string(platform.Milliseconds()) + " " + std::to_string(hash));
        });
    }
    std::vector<uint16_t> last;
    std::vector<std::string> log;
};

std::string Centre(PieceSprite* piece) {
    return std::to_string(static_cast<int>(piece->X) + piece->Width / 2) + " " +
           std::to_string(static_cast<int>(piece->Y) + piece->Height / 2);
}

// A point on the way from the piece's centre to its top side: the hint
// flashes the neighbour on that side.
std::string TowardsTop(PieceSprite* piece) {
    return std::to_string(static_cast<int>(piece->X) + piece->Width / 2) + " " +
           std::to_string(static_cast<int>(piece->Y) + piece->Height / 4);
}

TEST(FrameRest, AGameThatRestsPlaysAsOneThatRunsEveryFrame) {
    const PlayGameOptions options{2, true, 99, 480, 360};
    PlayGame everyFrame(options), resting(options);
    ScriptRunner every(everyFrame.game->platform, everyFrame.Form(), 16);
    ScriptRunner rests(resting.game->platform, resting.Form(), 16);
    every.SetEveryFrame(true);
    ScreenChanges everyShows(everyFrame.game->platform), restingShows(resting.game->platform);
    RegisterPlaySteps(every);
    RegisterPlaySteps(rests);

    const std::string first = Centre(resting.PieceAt(1, 1));
    const std::string second = TowardsTop(resting.PieceAt(2, 3));
    const std::vector<std::string> steps = {
        "frames 3",
        "wait 2637",  // still: the clock turns, completion checks come
        "solve 1",    // a join keeps the game, at a time of its own
        "wait 1234",       "move " + first,
        "wait 1510",  // a piece under the pointer
        "click " + first,  "move 300 260",
        "wait 31000",  // carried, still, past the 30 s keeping of the game
        "click 300 260",   "wait 777",
        "key a",  // the hint: a piece flashes for a second
        "click " + second, "wait 300",      "wait 1900",
        "key F1",  // saved in slot 1: a notice comes
        "frames 2",
        "wait 3100",      // and goes
        "click 670 580",  // the preview
        "wait 1200",       "move 100 100",  "wait 650",  "solve 4", "wait 4321", "solve",
        "wait 2000",  // the finish: sparkles at every frame
        "wait 3000",
    };
    for (const std::string& step : steps) {
        every.Step(step);
        rests.Step(step);
        // Read at the step's end: the frame of the time up to it runs first
        // (which the rest promises changes nothing), so every input of this
        // session meets a game that has just run a frame.
        rests.UpToNow();
        ASSERT_EQ(Fingerprint(everyFrame), Fingerprint(resting)) << "after " << step;
        ASSERT_EQ(everyShows.log, restingShows.log) << "after " << step;
        if (step == "frames 2") {
            EXPECT_EQ(resting.Form().notice.Line, "Game saved in slot 1");
        }
    }
    EXPECT_TRUE(resting.Form().play.PuzzleComplete || resting.Form().shell.CurrentScreen != Screen::Play);
    EXPECT_EQ(every.FramesRested(), 0);
    // The still stretches are most of the session: most of their frames rest.
    EXPECT_GT(rests.FramesRested(), 2 * rests.FramesRun());
    EXPECT_EQ(rests.FramesRested() + rests.FramesRun(), every.FramesRun());
}

// Inputs that arrive in the middle of a rest, as a player's do: the loop wakes,
// runs the frame of the time up to the input, then handles it. Each case ends
// with a timed effect the input starts; the pictures shown, and when, and the
// game at the end must be those of a game that ran every frame.
TEST(FrameRest, AnInputInTheMiddleOfARestMeetsTheGameAtItsMoment) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"the hint flashes for its whole second",
         {"frames 3", "wait 777", "key a", "wait 611", "click <top>", "wait 1500"}},
        {"a toolbar tap, press and release together, after a rest of 600 ms",
         {"frames 3", "move 524 582", "wait 600", "down left", "up", "wait 700"}},
        {"a tap on the preview after a rest of 450 ms",
         {"frames 3", "move 675 582", "wait 450", "down left", "up", "wait 1300"}},
        {"the notice stays its whole time", {"frames 3", "wait 901", "key F1", "wait 1000", "wait 2700"}},
        {"a press on a piece after a long rest",
         {"frames 3", "move <piece>", "wait 1333", "down left", "wait 200", "up", "move 300 260", "wait 500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayGameOptions options{2, true, 99, 480, 360};
        PlayGame everyFrame(options), resting(options);
        ScriptRunner every(everyFrame.game->platform, everyFrame.Form(), 16);
        ScriptRunner rests(resting.game->platform, resting.Form(), 16);
        every.SetEveryFrame(true);
        ScreenChanges everyShows(everyFrame.game->platform), restingShows(resting.game->platform);
        for (std::string step : c.steps) {
            for (const auto& [mark, point] :
                 {std::pair<std::string, std::string>{"<top>", TowardsTop(resting.PieceAt(2, 3))},
                  {"<piece>", Centre(resting.PieceAt(1, 1))}}) {
                if (const auto at = step.find(mark); at != std::string::npos) step.replace(at, mark.size(), point);
            }
            every.Step(step);
            rests.Step(step);
            EXPECT_EQ(everyShows.log, restingShows.log) << "after " << step;
            if (everyShows.log != restingShows.log) break;
        }
        rests.UpToNow();
        EXPECT_EQ(Fingerprint(everyFrame), Fingerprint(resting));
        // The inputs did come in the middle of rests.
        EXPECT_GT(rests.Wakes(), 0);
        EXPECT_GT(rests.FramesRested(), rests.FramesRun());
    }
}

// In a window, losing the focus pauses the game as its title says: no frame
// runs and no game time passes, the play clock included, until it comes back.
TEST(FrameRest, AnUnfocusedGameIsPaused) {
    for (const bool everyFrame : {false, true}) {
        SCOPED_TRACE(everyFrame ? "every frame" : "resting");
        PlayGame game;
        TMainForm& form = game.Form();
        HeadlessPlatform& platform = game.game->platform;
        ScriptRunner runner(platform, form, 16);
        runner.SetEveryFrame(everyFrame);
        runner.Step("wait 2000");
        runner.UpToNow();
        const uint32_t before = form.play.PlayTimeMs;
        const int shown = platform.PresentCount();
        runner.Step("unfocus");
        runner.Step("wait 23000");
        runner.UpToNow();
        EXPECT_EQ(form.shell.Caption, "Velmar 4000 [Pause]");
        EXPECT_EQ(form.play.PlayTimeMs, before);
        EXPECT_EQ(platform.PresentCount(), shown);
        if (!everyFrame) {
            EXPECT_TRUE(form.Paused());
        }
        runner.Step("focus");
        runner.Step("wait 1000");
        runner.UpToNow();
        EXPECT_EQ(form.shell.Caption, "Velmar 4000");
        EXPECT_NEAR(static_cast<double>(form.play.PlayTimeMs), before + 1000.0, 20.0);
    }
}

// Ten seconds of a settled menu screen: its frames come at the drift's own
// pace, far fewer than sixty a second, yet no drifting piece moves more than
// a pixel from one frame shown to the next; any input brings every frame
// back.
void ExpectTheDriftsOwnPace(TestGame& game, ScriptRunner& runner) {
    TSpriteEngine& engine = game.form->menuEngine->Engine();
    const auto places = [&engine] {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < engine.ChildCount(); ++i)
            if (auto* piece = dynamic_cast<MenuPieceSprite*>(engine.Child(i)))
                out.emplace_back(static_cast<int>(std::trunc(piece->X)), static_cast<int>(std::trunc(piece->Y)));
        return out;
    };
    runner.UpToNow();
    std::vector<std::pair<int, int>> last = places();
    ASSERT_EQ(last.size(), 20u);
    const int64_t runBefore = runner.FramesRun();
    int moves = 0;
    for (int i = 0; i < 625; ++i) {  // 10 s
        const int64_t run = runner.FramesRun();
        runner.Step("frames 1");
        if (runner.FramesRun() == run) continue;
        const std::vector<std::pair<int, int>> now = places();
        for (size_t p = 0; p < now.size(); ++p) {
            EXPECT_LE(std::abs(now[p].first - last[p].first), 1) << "piece " << p;
            EXPECT_LE(std::abs(now[p].second - last[p].second), 1) << "piece " << p;
            moves += now[p] != last[p];
        }
        last = now;
    }
    const int64_t framesRun = runner.FramesRun() - runBefore;
    EXPECT_LE(framesRun, 10 * 21);  // 48 ms apart
    EXPECT_GE(framesRun, 10 * 20);
    EXPECT_GT(moves, 500);  // the drift did move
    // While the pointer moves, every frame runs again.
    for (int i = 0; i < 10; ++i) {
        const int64_t run = runner.FramesRun();
        runner.Step("move " + std::to_string(100 + 7 * i) + " 100");
        runner.Step("frames 1");
        EXPECT_EQ(runner.FramesRun() - run, 1) << "move " << i;
    }
}

TEST(FrameRest, TheMainMenuDriftsAtItsOwnPaceShowingEveryPixel) {
    TempDir dir;
    WriteMenuArchives(dir.Str());
    TestGame game(dir.Str());
    ScriptRunner runner(game.platform, *game.form, 16);
    runner.Step("key x");
    runner.Step("wait 4000");  // the title drops in, the buttons slide in
    ASSERT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu);
    ExpectTheDriftsOwnPace(game, runner);
}

// The other screens over the drifting backdrop settle the same way once
// their buttons have slid in.
TEST(FrameRest, TheOtherMenusDriftAtTheirOwnPaceOnceSettled) {
    for (Screen screen : {Screen::Credits, Screen::Options, Screen::LoadGame, Screen::HighScores, Screen::NewGame}) {
        SCOPED_TRACE(ScreenNumber(screen));
        TempDir dir;
        WriteMenuArchives(dir.Str());
        TestGame game(dir.Str());
        ScriptRunner runner(game.platform, *game.form, 16);
        runner.Step("key x");
        runner.Step("wait 4000");
        game.form->SetScreen(screen);
        runner.Step("wait 3000");
        ASSERT_EQ(game.form->shell.CurrentScreen, screen);
        ExpectTheDriftsOwnPace(game, runner);
    }
}

// Each sub-menu's own answer leaves the drift's pace while more than the
// drift moves or is about to: a click, a page turn, a button still sliding
// in, the new game's grid buttons rising, the "game saved" notice that times
// the save screen's leaving.
TEST(FrameRest, ASubMenuKeepsEveryFrameWhileMoreThanTheDriftMoves) {
    TempDir dir;
    WriteMenuArchives(dir.Str());
    TestGame game(dir.Str());
    ScriptRunner runner(game.platform, *game.form, 16);
    runner.Step("key x");
    runner.Step("wait 4000");
    game.form->SetScreen(Screen::NewGame);
    runner.Step("wait 3000");  // every button of the screen at rest
    GameContext& form = *game.form;
    const struct {
        const char* screen;
        NextDueFn answer;
    } screens[] = {{"options", OptionsNextDue},
                   {"load", LoadGameNextDue},
                   {"save", SaveGameNextDue},
                   {"scores", HighScoresNextDue},
                   {"new game", NewGameNextDue}};
    const struct {
        const char* what;
        void (*spoil)(GameContext&);
        bool onlyTheSaveScreen, onlyTheNewGame;
    } cases[] = {
        {"a click", [](GameContext& f) { f.menu.ClickTimer = 600; }, false, false},
        {"a page turn", [](GameContext& f) { f.menu.PageTimer = 900; }, false, false},
        {"Back sliding in", [](GameContext& f) { f.menu.BackButtonX = BackRestX - 10; }, false, false},
        {"OK sliding in", [](GameContext& f) { f.menu.OkButtonX = OkRestX + 10; }, false, false},
        {"game saved", [](GameContext& f) { f.records.SavedNoticeShown = true; }, true, false},
        {"grid rising", [](GameContext& f) { f.menu.GridButtonsY = 530; }, false, true},
    };
    const MenuState settledMenu = form.menu;
    for (const auto& screen : screens) EXPECT_EQ(screen.answer(form), FrameDue::In(48)) << screen.screen;
    for (const auto& c : cases) {
        c.spoil(form);
        for (const auto& screen : screens) {
            const bool spoiled = (!c.onlyTheSaveScreen || screen.answer == SaveGameNextDue) &&
                                 (!c.onlyTheNewGame || screen.answer == NewGameNextDue);
            EXPECT_EQ(screen.answer(form), spoiled ? FrameDue::EveryFrame() : FrameDue::In(48))
                << screen.screen << " with " << c.what;
        }
        form.menu = settledMenu;
        form.records.SavedNoticeShown = false;
    }
}

// The real loop's contract, as the driver keeps it: while the player does
// nothing, the loop runs a few frames a second and still shows every second
// of the clock.
TEST(FrameRest, AStillBoardRunsAFewFramesASecondAndShowsEverySecond) {
    PlayGame game;
    TMainForm& form = game.Form();
    HeadlessPlatform& platform = game.game->platform;
    game.game->Frames(3);
    std::set<uint32_t> secondsShown;
    int framesRun = 0;
    const uint32_t start = platform.Milliseconds();
    while (platform.Milliseconds() - start < 20000) {
        platform.Advance(16);
        const std::optional<uint32_t> until = form.RestUntilMs();
        if (until && static_cast<int32_t>(*until - platform.Milliseconds()) > 0) continue;
        form.RunOnce();
        ++framesRun;
        secondsShown.insert(form.play.PlayTimeMs / 1000);
    }
    EXPECT_EQ(secondsShown.size(), 21u);  // 0 to 20 s, none left out
    EXPECT_LT(framesRun, 20 * 6);
    EXPECT_GT(framesRun, 20);
}

TEST(FrameRest, InputAndMovementKeepEveryFrame) {
    PlayGame game;
    TMainForm& form = game.Form();
    HeadlessPlatform& platform = game.game->platform;
    game.game->Frames(5);
    ASSERT_TRUE(form.RestUntilMs().has_value());

    // The pass that handles an event and the one after it settle the hover
    // marks: neither rests.
    PlatformEvent move;
    move.type = PlatformEvent::Type::MouseMove;
    move.x = 400;
    move.y = 300;
    platform.Push(move);
    game.game->Frame();
    EXPECT_FALSE(form.RestUntilMs().has_value());
    game.game->Frame();
    EXPECT_FALSE(form.RestUntilMs().has_value());

    // A flashing piece is drawn at every frame.
    StartBlink(*game.PieceAt(1, 1));
    for (int i = 0; i < 10; ++i) {
        game.game->Frame();
        EXPECT_FALSE(form.RestUntilMs().has_value()) << "frame " << i;
    }
}

}  // namespace
}  // namespace velmar::testing
