/*
 * Drives the menu framework through a test game and checks the resulting menu state and screen
 * changes. Each test writes the pointer, button and Escape state into the form's input, then steps
 * frames with RunFrame. It then checks the click timer, pending action, button slide positions,
 * current screen and the sounds recorded. MenuFixture builds a fresh game over a temporary folder
 * for every test. The last tests exercise the drifting backdrop pieces and the cutting of long
 * menu text, apart from the screens.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "display/Sprite.h"
#include "menus/MainMenu.h"
#include "menus/Options.h"
#include "play/PlaySprites.h"
#include "support/MenuTestGame.h"
#include "ui/MenuFramework.h"

namespace velmar {
namespace {

using testing::RunFrame;
using testing::TempDir;
using testing::TestGame;

// Counts every recording of the named sound since the game was built, unless a test clears the
// list first, so a press that clicks twice shows up as 2.
int CountOf(const TMainForm& form, const std::string& name) {
    const auto& s = form.audio.SoundsPlayed;
    return static_cast<int>(std::count(s.begin(), s.end(), name));
}

// SetUp writes the menu archives before TestGame is built on the same folder. form is a raw
// pointer into game and is valid only while game is alive.
struct MenuFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TestGame> game;
    TMainForm* form = nullptr;
    void SetUp() override {
        testing::WriteMenuArchives(dir.Str());
        game = std::make_unique<TestGame>(dir.Str());
        form = game->form.get();
    }
    // Only stores the input; nothing reacts until the next RunFrame reads it.
    void Mouse(int x, int y, bool down) {
        form->input.MouseX = x;
        form->input.MouseY = y;
        form->input.LeftButtonDown = down;
    }
};

// A point counts only when it is strictly inside: left < x < left + width and top < y < top +
// height. For example, 62 + 89 = 151 is outside, while 150 is the last column inside.
TEST_F(MenuFixture, PointInRectIsStrictOnAllFourSides) {
    struct Case {
        int x, y;
        bool inside;
    };
    // Rectangle 62, 549, 89, 24: columns 63..150 and rows 550..572.
    for (const Case c : {Case{62, 560, false}, Case{63, 560, true}, Case{150, 560, true}, Case{151, 560, false},
                         Case{100, 549, false}, Case{100, 550, true}, Case{100, 572, true}, Case{100, 573, false}}) {
        Mouse(c.x, c.y, false);
        EXPECT_EQ(PointInRect(*form, BackButtonRect), c.inside) << c.x << "," << c.y;
    }
    // The main menu button with corner 300, 223 follows the same strict rule: its left edge column
    // 300 and column 501 are outside, and 301 is inside.
    Mouse(300, 224, false);
    EXPECT_FALSE(InMainMenuButton(*form, 300, 223));
    Mouse(301, 224, false);
    EXPECT_TRUE(InMainMenuButton(*form, 300, 223));
    Mouse(501, 224, false);
    EXPECT_FALSE(InMainMenuButton(*form, 300, 223));
}

// The plain name is the idle look and "sel" marks the pointer over it. "jos" is the pressed look
// only while ClickTimer is above 700. With the timer falling 2 per ms from 1000, that is the first
// 150 ms of a press.
TEST_F(MenuFixture, ButtonLooksFollowPointerAndPress) {
    EXPECT_EQ(ButtonLook(*form, "bok", false), "bok");
    EXPECT_EQ(ButtonLook(*form, "bok", true), "boksel");
    form->menu.ClickTimer = 701;
    EXPECT_EQ(ButtonLook(*form, "bok", true), "bokjos");
    form->menu.ClickTimer = 700;
    EXPECT_EQ(ButtonLook(*form, "bok", true), "boksel");
}

// Holding OK keeps the press; the action comes after release, press phase
// (250 ms) plus slide-out, and fires once with one click sound.
TEST_F(MenuFixture, HeldOkActsOnceAfterReleasePressAndSlide) {
    form->SetScreen(Screen::Options);
    // The pointer rests over OK before the press, so the press lands on the button once it has
    // slid in.
    Mouse(630, 555, false);
    // 60 frames of 10 ms are enough for OK to reach its rest position at 628.
    for (int i = 0; i < 60; ++i) RunFrame(*form, 10);  // slide in
    EXPECT_EQ(form->menu.OkButtonX, 628);
    Mouse(630, 555, true);
    // For 300 ms of holding, the screen must not change, because the action waits for the release.
    for (int i = 0; i < 30; ++i) {
        RunFrame(*form, 10);
        EXPECT_EQ(form->shell.CurrentScreen, Screen::Options);
    }
    EXPECT_EQ(CountOf(*form, "click"), 1);
    // A held press keeps OK at rest; the slide-out starts only after the release.
    EXPECT_EQ(form->menu.OkButtonX, 628);
    form->input.LeftButtonDown = false;
    // Counts frames until the screen changes. The cap of 200 makes a stuck screen fail the test
    // instead of looping forever.
    int frames = 0;
    while (form->shell.CurrentScreen == Screen::Options && frames < 200) {
        RunFrame(*form, 10);
        ++frames;
    }
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    // 1000 -> below 500 at 2/ms takes 250 ms (+ the frame that armed it), then 628 -> 850 at 1.2/ms.
    EXPECT_GE(frames, 25 + 18);
    EXPECT_LE(frames, 25 + 21);
    EXPECT_EQ(CountOf(*form, "click"), 1);
}

TEST_F(MenuFixture, AClickDuringSlideOutRestartsThePressAndTheLastActionWins) {
    form->SetScreen(Screen::Options);
    // Kept so that Back's restore of the value on entry can be checked at the end.
    const uint16_t oldVolume = form->settings.MusicVolume;
    for (int i = 0; i < 60; ++i) RunFrame(*form, 10);  // slide in
    Mouse(630, 555, true);
    // A single 10 ms frame of press and then the release arms the OK action.
    RunFrame(*form, 10);
    form->input.LeftButtonDown = false;
    // Thirty frames later the timer is 1000 - 20 - 600 = 380, past the 250 ms press phase, so the
    // buttons are sliding out.
    for (int i = 0; i < 30; ++i) RunFrame(*form, 10);  // now sliding out
    ASSERT_LT(form->menu.ClickTimer, 500);
    ASSERT_GT(form->menu.OkButtonX, 628);
    // Any value other than oldVolume will do, so that the restore is observable.
    form->settings.MusicVolume = static_cast<uint16_t>(oldVolume == 0 ? 7 : oldVolume - 7);
    Mouse(70, 555, true);  // Back
    RunFrame(*form, 10);
    // The new press restarts the timer at 1000, and one 10 ms frame takes it down by 20.
    EXPECT_EQ(form->menu.ClickTimer, 980);  // re-armed at 1000, fell this frame
    // The Back press replaces OK as the pending action.
    EXPECT_EQ(form->menu.PendingAction, MenuAction::Back);
    const double stoppedAt = form->menu.OkButtonX;
    form->input.LeftButtonDown = false;
    RunFrame(*form, 10);
    // While the restarted press phase runs, OK stays where it stopped instead of sliding on.
    EXPECT_EQ(form->menu.OkButtonX, stoppedAt);
    for (int i = 0; i < 100 && form->shell.CurrentScreen == Screen::Options; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    // Only Back ran: it brought back the volume from entry, and OK's keep-the-changes never
    // happened.
    EXPECT_EQ(form->settings.MusicVolume, oldVolume);  // Back restored it
}

// A press still running on the screen left does not carry over: each
// sub-screen starts with its Back and OK buttons sliding in from off-screen,
// and stays until the player presses something there.
TEST_F(MenuFixture, SubScreensStartWithTheirButtonsSlidingInAndNoPressCarriedOver) {
    for (Screen n : {Screen::LoadGame, Screen::SaveGame, Screen::Options, Screen::Credits, Screen::HighScores}) {
        // These lines fake a press left over from the previous screen: buttons at rest, a timer in
        // its slide-out range and a pending Back.
        form->menu.BackButtonX = BackRestX;
        form->menu.OkButtonX = OkRestX;
        form->menu.ClickTimer = 400;  // a press on the last screen, its buttons sliding out
        form->menu.PendingAction = MenuAction::Back;
        form->SetScreen(n);
        Mouse(400, 100, false);
        RunFrame(*form, 16);
        // After one frame, Back is left of its rest and OK is right of it, so SetScreen has moved
        // both off-screen to slide in.
        EXPECT_LT(form->menu.BackButtonX, BackRestX) << int(n);
        EXPECT_GT(form->menu.OkButtonX, OkRestX) << int(n);
        // After 1.6 s more the screen is unchanged, so the leftover pending Back was dropped.
        for (int i = 0; i < 100; ++i) RunFrame(*form, 16);
        EXPECT_EQ(form->shell.CurrentScreen, n) << int(n);
        EXPECT_EQ(form->menu.BackButtonX, BackRestX) << int(n);
        EXPECT_EQ(form->menu.OkButtonX, OkRestX) << int(n);
    }
    EXPECT_TRUE(form->FatalError().empty());
}

// Back on the options screen brings back every setting as it was on entry;
// OK keeps what the player changed.
TEST_F(MenuFixture, OptionsBackBringsBackEverySettingAndOkKeepsTheChanges) {
    const Settings entry{true, 3, false, 77, true, 201};
    const Settings changed{false, 3, true, 10, false, 20};
    // A false value presses Back at x 70 and a true value presses OK at x 630, both at y 555.
    for (bool ok : {false, true}) {
        form->settings = entry;
        form->SetScreen(Screen::Options);
        Mouse(400, 100, false);
        for (int i = 0; i < 60; ++i) RunFrame(*form, 10);  // slide in
        form->settings = changed;
        Mouse(ok ? 630 : 70, 555, true);
        RunFrame(*form, 10);
        form->input.LeftButtonDown = false;
        // Bounded at 100 frames so that a screen that never leaves fails at the ASSERT instead of
        // hanging.
        for (int i = 0; i < 100 && form->shell.CurrentScreen == Screen::Options; ++i) RunFrame(*form, 10);
        ASSERT_EQ(form->shell.CurrentScreen, Screen::MainMenu) << ok;
        const Settings& want = ok ? changed : entry;
        const Settings& s = form->settings;
        EXPECT_EQ(s.RotatePieces, want.RotatePieces) << ok;
        EXPECT_EQ(s.MusicOn, want.MusicOn) << ok;
        EXPECT_EQ(s.SoundsOn, want.SoundsOn) << ok;
        EXPECT_EQ(s.MusicVolume, want.MusicVolume) << ok;
        EXPECT_EQ(s.SoundsVolume, want.SoundsVolume) << ok;
    }
}

TEST_F(MenuFixture, EscapeIsASilentBackOnSubScreensAndIgnoredOnTheMainMenu) {
    for (Screen screen : {Screen::Options, Screen::Credits, Screen::NewGame}) {
        form->SetScreen(screen);
        // Cleared so that the click count covers only this screen's Escape.
        form->audio.SoundsPlayed.clear();
        Mouse(400, 100, false);
        form->input.EscapePressed = true;
        for (int i = 0; i < 100 && form->shell.CurrentScreen == screen; ++i) RunFrame(*form, 10);
        EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu) << int(screen);
        EXPECT_EQ(CountOf(*form, "click"), 0) << int(screen);
        // Escape is consumed: the flag is reset once it has been acted on.
        EXPECT_FALSE(form->input.EscapePressed);
    }
    // On the main menu Escape changes nothing, but it is still cleared.
    form->input.EscapePressed = true;
    for (int i = 0; i < 100; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    EXPECT_FALSE(form->input.EscapePressed);
}

// A screen that has switched ends its frame there: an Escape typed during
// the slide-out must not become a click on the main menu it leads to.
TEST_F(MenuFixture, TheFrameThatSwitchesScreensActsOnNothingElse) {
    struct Case {
        Screen screen;
        MenuAction action;
        double backX, okX;
    };
    // Each case starts a screen mid slide-out: the timer is below 500 and the buttons are near
    // their off-screen ends, so a single frame finishes the switch.
    for (const Case c :
         {Case{Screen::Options, MenuAction::Ok, -140, 849}, Case{Screen::Credits, MenuAction::Back, -149, 800},
          Case{Screen::HighScores, MenuAction::Back, -140, 849}, Case{Screen::NewGame, MenuAction::Back, -140, 849}}) {
        form->SetScreen(c.screen);
        form->menu.ClickTimer = 400;
        form->menu.PendingAction = c.action;
        form->menu.BackButtonX = c.backX;
        form->menu.OkButtonX = c.okX;
        form->input.EscapePressed = true;
        RunFrame(*form, 10);
        ASSERT_EQ(form->shell.CurrentScreen, Screen::MainMenu) << int(c.screen);
        // A timer of 0 shows that the Escape set in that same frame did not arm a press on the
        // main menu.
        EXPECT_EQ(form->menu.ClickTimer, 0) << int(c.screen);
        for (int i = 0; i < 100; ++i) RunFrame(*form, 10);
        EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu) << int(c.screen);
    }
}

TEST_F(MenuFixture, MainMenuButtonsEightAndNineOnlyDuringAGame) {
    form->SetScreen(Screen::MainMenu);
    // 10 px below each button's top edge puts the pointer inside it. Without a game in progress,
    // neither button arms a press.
    Mouse(400, 511 + 10, true);  // button 9, resume
    RunFrame(*form, 10);
    EXPECT_EQ(form->menu.ClickTimer, 0);
    Mouse(400, 475 + 10, true);  // button 8, save
    RunFrame(*form, 10);
    EXPECT_EQ(form->menu.ClickTimer, 0);
    // The button is still held over button 8, so the next frame now arms it.
    form->play.GameInProgress = true;
    RunFrame(*form, 10);
    EXPECT_EQ(form->menu.PendingAction, MenuAction::SaveGame);
    form->input.LeftButtonDown = false;
    for (int i = 0; i < 100 && form->shell.CurrentScreen == Screen::MainMenu; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::SaveGame);
}

// Opens a single page through the platform, leaves the menu on screen, and ends with the click
// timer at 0 and RightSlideX back at 300.
TEST_F(MenuFixture, PicturesButtonOpensThePageAndTheMenuStays) {
    form->SetScreen(Screen::MainMenu);
    for (int i = 0; i < 60; ++i) RunFrame(*form, 10);
    Mouse(400, 403 + 10, true);
    RunFrame(*form, 10);
    form->input.LeftButtonDown = false;
    for (int i = 0; i < 60; ++i) RunFrame(*form, 10);
    ASSERT_EQ(game->platform.Urls().size(), 1u);
    EXPECT_NE(game->platform.Urls()[0].find("https://"), std::string::npos);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    EXPECT_EQ(form->menu.ClickTimer, 0);
    EXPECT_EQ(form->menu.RightSlideX, 300);
}

TEST_F(MenuFixture, TitleDropsOnlyOnTheFirstVisit) {
    form->SetScreen(Screen::MainMenu);
    RunFrame(*form, 100);
    // The title is still falling after 100 ms. It ends at 10, and re-entering the main menu does
    // not drop it again.
    EXPECT_DOUBLE_EQ(form->shell.TitleY, -160);
    for (int i = 0; i < 20; ++i) RunFrame(*form, 100);
    EXPECT_EQ(form->shell.TitleY, 10);
    form->SetScreen(Screen::MainMenu);
    EXPECT_EQ(form->shell.TitleY, 10);
}

TEST_F(MenuFixture, BackdropHasABackgroundAndTwentyDriftingPiecesBuiltOnce) {
    form->SetScreen(Screen::Credits);
    form->SetScreen(Screen::Options);
    // 21 children are the background plus the 20 pieces. Entering two screens shows that the
    // backdrop is built only once.
    EXPECT_EQ(form->menuEngine->Engine().ChildCount(), 21);
}

TEST(PieceMDrift, EdgesTurnTheHeadingBackAndAxisHeadingsDriftOn) {
    TSpriteEngine engine;
    struct Case {
        double x, y;
        int32_t heading, expected;
    };
    // Headings run 0..255 with 64 pointing up. At an edge the heading turns by a quarter turn, 64,
    // away from it: 100 at the left edge becomes 36, and 220 at the bottom becomes 284 - 256 = 28.
    // A heading of 128, straight into the left edge, is left as it is.
    for (const Case c : {Case{-150, 300, 100, 36}, Case{-150, 300, 150, 214}, Case{900, 300, 30, 94},
                         Case{900, 300, 220, 156}, Case{300, -150, 30, 222}, Case{300, -150, 100, 164},
                         Case{300, 700, 150, 86}, Case{300, 700, 220, 28}, Case{-150, 300, 128, 128}}) {
        auto* piece = new MenuPieceSprite(&engine);
        piece->X = c.x;
        piece->Y = c.y;
        piece->Heading = c.heading;
        // Speed 0 keeps the piece on the edge, so only the heading is tested.
        piece->Speed = 0;
        piece->Advance(10);
        EXPECT_EQ(piece->Heading, c.expected) << c.x << "," << c.y << " " << c.heading;
    }
    auto* mover = new MenuPieceSprite(&engine);
    mover->Speed = 10;
    mover->Heading = 64;  // up
    // 1000 ms at speed 10 straight up moves the piece 10 px up, with Y falling by 10 and X
    // unchanged.
    mover->Advance(1000);
    EXPECT_NEAR(mover->X, 0, 1e-9);
    EXPECT_NEAR(mover->Y, -10, 1e-9);
}

// Long names are cut to their column with an ellipsis, whatever they are
// written in; the cut text is always UTF-8 that shows the same letters.
TEST_F(MenuFixture, LongTextIsCutToItsColumnWithAnEllipsis) {
    const std::string ellipsis = "\xE2\x80\xA6";
    // Text that already fits within 228 px comes back unchanged.
    EXPECT_EQ(FitMenuText(*form, "Sunset", 228), "Sunset");
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";
    struct Case {
        std::string text;
        std::string start;  // how the cut text begins
    };
    const Case cases[] = {
        {std::string(80, 'W'), "WWW"},
        {std::string(60, '\xE9'), "\xC3\xA9\xC3\xA9"},  // a typed Latin-1 name
        {"Gro\xC3\x9F"
         "e " +
             std::string(60, 'm'),
         "Gro\xC3\x9F"
         "e "},
        {cjk + cjk + cjk + cjk + cjk + cjk + cjk + cjk + cjk + cjk, cjk},
    };
    for (const Case& c : cases) {
        const std::string cut = FitMenuText(*form, c.text, 228);
        // The cut must fit within 228 px but leave less than 30 px unused, so no more is cut than
        // the ellipsis needs.
        EXPECT_LE(MenuTextWidth(*form, cut), 228) << cut;
        EXPECT_GT(MenuTextWidth(*form, cut), 228 - 30) << cut;
        EXPECT_EQ(cut.compare(0, c.start.size(), c.start), 0) << cut;
        // The cut text always ends in the three-byte UTF-8 ellipsis.
        EXPECT_EQ(cut.substr(cut.size() - 3), ellipsis) << cut;
    }
}

}  // namespace
}  // namespace velmar
