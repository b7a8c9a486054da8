/*
 * Tests for the game's shell: starting on the intro, its fade, sound and move to the main menu,
 * skipping it, unknown screen numbers, the text defaults each frame restores, pausing on a lost
 * display, start errors, running without sound, quitting, restoring volumes and a quick tap. Each
 * test builds a TestGame in a temporary folder and drives it with Frame or Frames, passing the
 * milliseconds each frame lasts. It then checks the form's state and what the headless platform
 * recorded: presented frames, the sound log, the caption and errors.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "core/Screen.h"
#include "display/DXDraw.h"
#include "menus/MenuScreens.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "support/TestGame.h"
#include "ui/Audio.h"

namespace velmar {
namespace {

using testing::TempDir;
using testing::TestGame;

// Searches the form's list of every sound name played so far; a sound played more than once still
// only counts as true.
bool Played(const TMainForm& form, const std::string& name) {
    const auto& s = form.audio.SoundsPlayed;
    return std::find(s.begin(), s.end(), name) != s.end();
}

// Mean brightness of the presented frame (0..63 on the green channel).
double MeanGreen(const HeadlessPlatform& platform) {
    // The green value is the six bits above the low five of each 16-bit pixel; with no frame
    // presented yet the mean is 0 instead of a division by zero.
    const auto frame = platform.LastFrame();
    if (frame.empty()) return 0;
    double sum = 0;
    for (uint16_t p : frame) sum += (p >> 5) & 0x3F;
    return sum / static_cast<double>(frame.size());
}

// SetUp writes the archives into the folder before each test; the missing-archive test uses a
// plain TEST with an empty folder instead.
struct ShellFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::WriteShellArchives(dir.Str()); }
};

TEST_F(ShellFixture, StartsOnTheIntroWithTheWindowsTitle) {
    TestGame game(dir.Str());
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Intro);
    EXPECT_FALSE(game.platform.CursorVisible());
    EXPECT_EQ(game.platform.Caption(), "Velmar 4000");
    EXPECT_TRUE(game.form->FatalError().empty());
}

TEST_F(ShellFixture, IntroFadesInPlaysItsSoundAndMovesOn) {
    TestGame game(dir.Str());
    game.Frame(100);
    const double early = MeanGreen(game.platform);
    game.Frame(100);
    const double later = MeanGreen(game.platform);
    EXPECT_LT(early, later) << "the logo fades in";
    // 200 ms plus 49 frames of 16 ms makes 984 ms, just short of the 1000 ms mark; the next 20 ms
    // frame brings it to 1004 and the sound starts.
    game.Frames(49, 16);  // about 1000 ms in all
    EXPECT_FALSE(Played(*game.form, "vodivezaved"));
    game.Frame(20);
    EXPECT_TRUE(Played(*game.form, "vodivezaved"));
    // Steps of 100 ms; the screen must stay on the intro while the clock is at or below 7500, and
    // the first step past it must reach the main menu.
    while (game.form->shell.IntroTime <= 7500) {
        EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Intro);
        game.Frame(100);
    }
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu);
}

TEST_F(ShellFixture, ATypedKeySkipsTheIntroAndStopsItsSound) {
    TestGame game(dir.Str());
    // 70 frames of 16 ms is 1120 ms, so the intro sound is already playing when the key arrives.
    game.Frames(70, 16);
    ASSERT_TRUE(Played(*game.form, "vodivezaved"));
    PlatformEvent press;
    press.type = PlatformEvent::Type::KeyPress;
    press.ch = 'x';
    game.platform.Push(press);
    game.Frame();
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu);
    // Skipping must also log a Stop request for the intro sound, not only change the screen.
    const auto& log = game.platform.SoundLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const SoundRequest& r) {
        return r.action == SoundRequest::Action::Stop && r.name == "vodivezaved";
    }));
}

TEST_F(ShellFixture, ScreenNumbersOfNoScreenOnlyRecordTheNumber) {
    TestGame game(dir.Str());
    // None of these numbers names a screen; the number must survive the cast and come back
    // unchanged, with the frame timer left running.
    for (uint8_t n : {6, 9, 13, 200}) {
        const int32_t introTime = game.form->shell.IntroTime;
        game.form->SetScreen(static_cast<Screen>(n));
        EXPECT_EQ(ScreenNumber(game.form->shell.CurrentScreen), n);
        EXPECT_TRUE(game.form->frameTimer.Enabled());
        game.Frame(16);
        EXPECT_GT(game.form->shell.IntroTime, introTime) << "the intro goes on";
    }
}

TEST_F(ShellFixture, IntroTimesAreStrictlyAfterTheirMark) {
    struct {
        int32_t before, lag;
        bool sound, menu;
    } cases[] = {{999, 1, false, false},
                 {1000, 1, true, false},
                 {990, 20, true, false},
                 {7499, 1, true, false},
                 {7500, 1, true, true}};
    // A fresh game for each case, so only one ScreenFrame call decides it. The cases show both
    // marks are passed strictly: 999+1=1000 plays no sound but 1000+1=1001 does, 990+20=1010
    // crosses the mark within one long frame, and 7499+1=7500 stays on the intro while 7500+1=7501
    // moves on.
    for (const auto& c : cases) {
        TestGame game(dir.Str());
        TMainForm& form = *game.form;
        form.shell.IntroTime = c.before;
        form.shell.IntroSoundPlayed = false;
        form.ScreenFrame(c.lag);
        SCOPED_TRACE(c.before + c.lag);
        EXPECT_EQ(form.shell.IntroTime, c.before + c.lag);
        EXPECT_EQ(form.shell.IntroSoundPlayed, c.sound);
        EXPECT_EQ(Played(form, "vodivezaved"), c.sound);
        EXPECT_EQ(form.shell.CurrentScreen, c.menu ? Screen::MainMenu : Screen::Intro);
    }
}

// Whatever a screen did to the text settings, the next frame starts from
// clear brush, white, "Arial" 12; the bold style is not among them.
TEST_F(ShellFixture, EachFrameLeavesTheTextDefaultsForTheNext) {
    TestGame game(dir.Str());
    {
        // Every setting a screen could leave behind is changed inside this block before the frame
        // runs.
        auto& canvas = game.form->display->Surface()->Canvas();
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Font.Color = 0x123456;
        canvas.Font.Size = 14;
        canvas.Font.Name = "Courier";
        canvas.Font.Bold = true;
        canvas.Release();
    }
    game.Frame();
    const auto& canvas = game.form->display->Surface()->Canvas();
    EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsClear);
    EXPECT_EQ(canvas.Font.Color, 0xFFFFFFu);
    EXPECT_EQ(canvas.Font.Size, 12);
    EXPECT_EQ(canvas.Font.Name, "Arial");
    EXPECT_TRUE(canvas.Font.Bold);
}

TEST_F(ShellFixture, ALostDisplayStopsTheGameClock) {
    TestGame game(dir.Str());
    game.Frame(16);
    const int32_t before = game.form->shell.IntroTime;
    const int presents = game.platform.PresentCount();
    // Ten 100 ms frames with the display lost and the window inactive must neither advance the
    // intro clock nor present anything.
    game.platform.SetDisplayLost(true);
    game.platform.SetActive(false);
    game.Frames(10, 100);
    EXPECT_EQ(game.form->shell.IntroTime, before);
    EXPECT_EQ(game.platform.PresentCount(), presents);
    EXPECT_EQ(game.platform.Caption(), "Velmar 4000 [Pause]");
    game.platform.SetActive(true);
    game.platform.SetDisplayLost(false);
    game.Frame(16);
    EXPECT_EQ(game.platform.Caption(), "Velmar 4000");
    EXPECT_GT(game.form->shell.IntroTime, before);
    // After returning, one 16 ms frame advances the clock by less than 100 ms, so the paused
    // second is not counted.
    EXPECT_LT(game.form->shell.IntroTime, before + 100) << "the lost time is not passed on";
}

TEST(ShellStart, AMissingArchiveEndsTheRunWithOneErrorNamingTheFile) {
    TempDir dir;
    TestGame game(dir.Str());
    EXPECT_TRUE(game.form->Closed());
    ASSERT_EQ(game.platform.Errors().size(), 1u);
    EXPECT_NE(game.platform.Errors()[0].message.find("velmar.dxg"), std::string::npos);
    EXPECT_NE(game.platform.Errors()[0].message.find("Cannot open file"), std::string::npos);
    game.Frames(3);
    EXPECT_EQ(game.platform.PresentCount(), 0) << "no screen is shown";
}

TEST_F(ShellFixture, WithoutASoundDeviceTheIntroStillRunsWithSoundsOff) {
    // Audio is turned off on the platform before FormCreate runs, so the form starts without a
    // device; 80 frames of 16 ms pass the sound mark and still log nothing.
    TestGame game(dir.Str(), 1, false);
    game.platform.SetAudioAvailable(false);
    game.form->FormCreate();
    EXPECT_FALSE(game.form->settings.SoundsOn);
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Intro);
    game.Frames(80, 16);
    EXPECT_TRUE(game.platform.SoundLog().empty());
}

TEST_F(ShellFixture, ClosingTheWindowLeavesTheOrderlyWay) {
    TestGame game(dir.Str());
    game.Frame();
    PlatformEvent quit;
    quit.type = PlatformEvent::Type::Quit;
    game.platform.Push(quit);
    game.Frame();
    EXPECT_TRUE(game.form->Closed());
    EXPECT_TRUE(game.form->FatalError().empty());
    // Closing must leave full screen on the display.
    EXPECT_FALSE(game.form->display->NowOptions().Contains(doFullScreen)) << "full screen is left first";
}

TEST_F(ShellFixture, StartVolumesComeBackAtTheEnd) {
    TestGame game(dir.Str());
    const uint32_t full = 0xFFFFFFFFu;
    game.form->settings.MusicVolume = 10;
    game.form->settings.SoundsVolume = 20;
    ApplyVolumes(*game.form);
    uint32_t v = 0;
    ASSERT_TRUE(game.platform.GetLineVolume(2, v));
    // A volume of 10 is stored twice in the 32-bit value, as 10 times 0x1000100, which is
    // 0x0A000A00.
    EXPECT_EQ(v, 10u * 0x1000100u);
    game.form->RestoreStartVolumes();
    ASSERT_TRUE(game.platform.GetLineVolume(2, v));
    // The restored value is 255 in both halves, 0xFF00FF00, and that is not the all-ones value.
    EXPECT_EQ(v, 255u * 0x1000100u);
    EXPECT_NE(v, full);
    ASSERT_TRUE(game.platform.GetLineVolume(1, v));
    EXPECT_EQ(v, 255u * 0x1000100u);
}

TEST_F(ShellFixture, ATapThatPressesAndReleasesBetweenFramesIsSeenHeldForOneFrame) {
    TestGame game(dir.Str());
    game.Frame();
    PlatformEvent down;
    down.type = PlatformEvent::Type::MouseDown;
    down.button = MouseButton::Left;
    PlatformEvent up = down;
    up.type = PlatformEvent::Type::MouseUp;
    PlatformEvent move;
    move.type = PlatformEvent::Type::MouseMove;
    move.x = 5;
    move.y = 6;
    // Press, release and move are all queued before a single frame runs.
    game.platform.Push(down);
    game.platform.Push(up);
    game.platform.Push(move);
    game.Frame();
    EXPECT_TRUE(game.form->input.LeftButtonDown) << "the frame sees the press";
    game.Frame();
    EXPECT_FALSE(game.form->input.LeftButtonDown);
    EXPECT_EQ(game.form->input.MouseX, 5) << "later events keep their order";
}

}  // namespace
}  // namespace velmar
