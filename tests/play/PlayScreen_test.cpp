// The play screen on a built 3x3 puzzle: clock, toolbar timing, clicks,
// completion, the finish countdown and leaving for the menu.
#include "play/PlayScreen.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "core/Screen.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/MenuScreens.h"
#include "play/BuildPuzzle.h"
#include "play/PlayTable.h"
#include "support/PlayGame.h"

namespace velmar::testing {
namespace {

// Only the event's type and coordinates are set, so a move carries no button or key information.
PlatformEvent Move(int x, int y) {
    PlatformEvent e;
    e.type = PlatformEvent::Type::MouseMove;
    e.x = x;
    e.y = y;
    return e;
}
// The button is always the left one, so every press and release in these tests is a left click.
PlatformEvent Button(PlatformEvent::Type type) {
    PlatformEvent e;
    e.type = type;
    e.button = MouseButton::Left;
    return e;
}
// The character goes through unsigned char so codes above 127 land in ch as 128 to 255, not as
// negative values.
PlatformEvent Typed(char c) {
    PlatformEvent e;
    e.type = PlatformEvent::Type::KeyPress;
    e.ch = static_cast<unsigned char>(c);
    return e;
}
// Escape is sent as a key-down, not a typed character; the play screen leaves on the key-down.
PlatformEvent EscapeDown() {
    PlatformEvent e;
    e.type = PlatformEvent::Type::KeyDown;
    e.key = vk::Escape;
    return e;
}

// Each play of the named sound counts, so tests can check that a sound was played exactly once,
// not merely that it was played.
int CountSound(TMainForm& form, const std::string& name) {
    const auto& s = form.audio.SoundsPlayed;
    return static_cast<int>(std::count(s.begin(), s.end(), name));
}

// Rows and columns run from 1 to GridN inclusive, and all four join flags are set on every cell.
// Nothing is checked here: the tests then run frames until the screen sees the puzzle complete.
void JoinEverything(TMainForm& form) {
    for (int r = 1; r <= form.puzzle.GridN; ++r)
        for (int c = 1; c <= form.puzzle.GridN; ++c) form.puzzle.JoinFlags[r][c] = {1, 1, 1, 1};
}

// Each case gives five pattern indices: minutes tens (-1 when blank), minutes units, 10 in the
// middle, seconds tens, seconds units. For example, 65'000 ms is 1 min 5 s, giving {-1, 1, 10, 0,
// 5}; 600'000 ms fills the tens of minutes; 6'000'000 ms (100 min) comes out like 0 ms.
TEST(PlayClock, ShowsMinutesAndSeconds) {
    struct Case {
        uint32_t ms;
        std::array<int, 5> patterns;
    };
    for (const Case c :
         {Case{0, {-1, 0, 10, 0, 0}}, Case{65'000, {-1, 1, 10, 0, 5}}, Case{599'999, {-1, 9, 10, 5, 9}},
          Case{600'000, {1, 0, 10, 0, 0}}, Case{5'999'000, {9, 9, 10, 5, 9}}, Case{6'000'000, {-1, 0, 10, 0, 0}}})
        EXPECT_EQ(ClockPatterns(c.ms), c.patterns) << c.ms;
}

TEST(PlayToolbar, HintButtonActsAboutTwoHundredMillisecondsAfterItsRelease) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    game.platform.Push(Move(520, 580));
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frame(16);
    game.platform.Push(Button(PlatformEvent::Type::MouseUp));
    // The click sound comes from the press frame, before the queued release has been handled by
    // any frame.
    EXPECT_EQ(CountSound(form, "click2"), 1);
    EXPECT_EQ(form.menu.PendingAction, MenuAction::Hint);
    game.Frames(11, 16);  // 176 ms: the timer is still above 600
    EXPECT_EQ(form.input.CurrentTool, Tool::PickUp);
    // Three more 16 ms frames bring the time since the release to 224 ms, past the moment the hint
    // fires, and the click timer is back to 0 once it has.
    game.Frames(3, 16);
    EXPECT_EQ(form.input.CurrentTool, Tool::Hint);
    EXPECT_EQ(form.menu.ClickTimer, 0);
}

// The turn button at (590, 580) is held for 30 frames of 16 ms (480 ms) with no release. With
// rotation off, no action is queued and the tool stays PickUp.
TEST(PlayToolbar, TurnButtonsDoNothingWithoutRotation) {
    PlayGame play;
    TestGame& game = *play.game;
    game.platform.Push(Move(590, 580));
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frames(30, 16);
    EXPECT_EQ(play.Form().menu.PendingAction, MenuAction::None);
    EXPECT_EQ(play.Form().input.CurrentTool, Tool::PickUp);
}

// (790, 10) is an empty spot on the board, so the press finds no target, holds nothing and plays
// no pickup sound.
TEST(PlayClick, NothingUnderThePointerDoesNothing) {
    PlayGame play;
    TestGame& game = *play.game;
    game.platform.Push(Move(790, 10));
    game.Frame();
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frame();
    EXPECT_EQ(Table(play.Form()).Target(), nullptr);
    EXPECT_FALSE(play.Form().input.HoldingPiece);
    EXPECT_EQ(CountSound(play.Form(), "pickup"), 0);
}

TEST(PlayClick, PicksUpTheHoveredPieceAndPutsItDown) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    PieceSprite* piece = play.PieceAt(2, 2);
    const int x = static_cast<int>(piece->X) + piece->Width / 2, y = static_cast<int>(piece->Y) + piece->Height / 2;
    game.platform.Push(Move(x, y));
    game.Frame();
    auto* target = Table(form).Target();
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frame();
    // The target is read again after the press, because the press picks it from where the pointer
    // is at that moment.
    target = Table(form).Target();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->Held);
    // The piece picked up is raised to the top Z, so it draws above every other piece.
    EXPECT_EQ(target->Z(), form.puzzle.TopZ);
    EXPECT_EQ(CountSound(form, "pickup"), 1);
    // The release straight after the press is a click, so the piece stays carried and follows the
    // move queued in the same frame. Its X becomes the pointer x minus the grab offset.
    game.platform.Push(Button(PlatformEvent::Type::MouseUp));
    game.platform.Push(Move(x + 40, y - 30));
    game.Frame();
    EXPECT_EQ(target->X, x + 40 - target->GrabX);
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frame();
    EXPECT_FALSE(target->Held);
    EXPECT_EQ(CountSound(form, "drop"), 1);
}

TEST(PlayCompletion, FinishedPictureWithinHalfASecondThenFourSecondsToTheScores) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    game.Frames(3, 100);
    JoinEverything(form);
    // The clock is sampled at the moment of joining, after 300 ms of play, so the delay until
    // completion can be measured in play time.
    const uint32_t joinedAt = form.play.PlayTimeMs;
    for (int i = 0; i < 10 && !form.play.PuzzleComplete; ++i) game.Frame(100);
    ASSERT_TRUE(form.play.PuzzleComplete);
    // The gap is measured on PlayTimeMs in 100 ms frames and must stay at or under 600 ms.
    EXPECT_LE(form.play.PlayTimeMs - joinedAt, 600u);
    EXPECT_EQ(CountSound(form, "applause01"), 1);
    const uint32_t stopped = form.play.PlayTimeMs;
    game.Frame(100);
    // One frame after completion, every piece is gone and the last child of the engine must be the
    // finished picture showing item 0 of the piece images.
    EXPECT_TRUE(play.Pieces().empty());
    TSpriteEngine& engine = form.playEngine->Engine();
    auto* picture = dynamic_cast<PlayImageSprite*>(engine.Child(engine.ChildCount() - 1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture, &form.pieceImages->Items().Items(0));

    game.Frames(38, 100);  // 3.9 s shown
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    // The picture appeared in the frame after completion, and 39 frames of 100 ms make 3.9 s. This
    // 40th frame, at 4 s, leaves the play screen, and the clock has not moved since completion.
    game.Frame(100);
    EXPECT_NE(form.shell.CurrentScreen, Screen::Play);
    EXPECT_EQ(form.play.PlayTimeMs, stopped);
}

// 'p' is queued before the join, so the puzzle completes while paused. During 10 s of paused
// frames FinishedTime stays 0 and the screen does not change. 'P' unpauses, so the key works in
// either case, and the 4 s countdown then starts from zero.
TEST(PlayCompletion, PauseHoldsTheFinishedPicture) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    game.platform.Push(Typed('p'));
    JoinEverything(form);
    game.Frames(20, 100);
    ASSERT_TRUE(form.play.PuzzleComplete);
    game.Frames(100, 100);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    EXPECT_EQ(form.play.FinishedTime, 0);
    game.platform.Push(Typed('P'));
    game.Frames(39, 100);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    game.Frame(100);
    EXPECT_NE(form.shell.CurrentScreen, Screen::Play);
}

// Escape goes back to the main menu with the game still in progress. Ten menu frames later,
// returning finds the same piece pointers and the clock where it stopped.
TEST(PlayEscape, BackToTheMenuWithThePuzzleKept) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    game.Frames(10, 100);
    const auto pieces = play.Pieces();
    game.platform.Push(EscapeDown());
    game.Frame(100);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::MainMenu);
    EXPECT_FALSE(form.play.PlayVisited);
    EXPECT_TRUE(form.play.GameInProgress);
    const uint32_t time = form.play.PlayTimeMs;
    game.Frames(10, 100);
    form.SetScreen(Screen::Play);
    EXPECT_EQ(play.Pieces(), pieces);
    EXPECT_EQ(form.play.PlayTimeMs, time);
}

TEST(PlayEscape, AGroupCarriedWhenLeavingIsPutDownWhereItWasLeft) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    PieceSprite* piece = play.PieceAt(2, 2);
    const int x = static_cast<int>(piece->X) + piece->Width / 2, y = static_cast<int>(piece->Y) + piece->Height / 2;
    game.platform.Push(Move(x, y));
    game.Frame();
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.platform.Push(Button(PlatformEvent::Type::MouseUp));
    // Press and release in one frame are a click, so the piece is carried when Escape arrives.
    game.Frame();
    ASSERT_TRUE(piece->Held);
    game.platform.Push(EscapeDown());
    game.Frame(100);
    ASSERT_EQ(form.shell.CurrentScreen, Screen::MainMenu);
    // The position is taken after leaving, because the carried group is put down there on return,
    // not wherever the pointer moved on the menu.
    const double leftX = piece->X, leftY = piece->Y;
    game.platform.Push(Move(790, 10));
    game.Frame();
    form.SetScreen(Screen::Play);
    EXPECT_FALSE(piece->Held);
    EXPECT_FALSE(form.input.HoldingPiece);
    game.Frame();
    EXPECT_EQ(piece->X, leftX) << "a piece put down does not follow the pointer";
    EXPECT_EQ(piece->Y, leftY);
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.Frame();
    EXPECT_FALSE(form.input.HoldingPiece) << "nothing lies under the pointer";
}

// A puzzle completed while its group is carried frees the carried pieces;
// leaving the finish with Escape and resuming must neither reach them again
// nor play the finish a second time.
TEST(PlayCompletion, ResumingAFinishLeftWithEscapeGoesOnWithTheFinish) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    PieceSprite* piece = play.PieceAt(1, 1);
    const int x = static_cast<int>(piece->X) + piece->Width / 2, y = static_cast<int>(piece->Y) + piece->Height / 2;
    game.platform.Push(Move(x, y));
    game.Frame();
    // A click in one frame leaves the piece carried at the moment the puzzle completes.
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.platform.Push(Button(PlatformEvent::Type::MouseUp));
    game.Frame();
    ASSERT_TRUE(form.input.HoldingPiece);
    JoinEverything(form);
    for (int i = 0; i < 10 && !form.play.PuzzleComplete; ++i) game.Frame(100);
    ASSERT_TRUE(form.play.PuzzleComplete);
    // One more frame removes every piece, the carried one included, and clears both the target and
    // the hold.
    game.Frame(100);
    ASSERT_TRUE(play.Pieces().empty());
    EXPECT_EQ(Table(form).Target(), nullptr) << "the carried piece is gone";
    EXPECT_FALSE(form.input.HoldingPiece);
    const uint32_t solvedIn = form.play.PlayTimeMs;

    game.platform.Push(EscapeDown());
    game.Frame(100);
    ASSERT_EQ(form.shell.CurrentScreen, Screen::MainMenu);
    form.SetScreen(Screen::Play);  // Resume
    // A click right after resuming must neither pick anything up nor replay the finish: applause
    // stays at one and the clock stays at solvedIn.
    game.platform.Push(Button(PlatformEvent::Type::MouseDown));
    game.platform.Push(Button(PlatformEvent::Type::MouseUp));
    game.Frames(10, 100);
    EXPECT_TRUE(form.play.PuzzleComplete);
    EXPECT_EQ(CountSound(form, "applause01"), 1);
    EXPECT_EQ(form.play.PlayTimeMs, solvedIn) << "the clock stays stopped";
    // The countdown goes on after resuming and ends on the Finished screen. The new record's time
    // is the stopped clock.
    game.Frames(31, 100);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Finished);
    EXPECT_EQ(form.records.NewEntry.TimeMs, solvedIn);
}

// The frame in which the finish ends switches to the scores; an Escape of
// that frame must not carry the player on to the main menu with the name
// entry still open.
TEST(PlayCompletion, EscapeInTheFinishsLastFrameStillReachesTheNameEntry) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    JoinEverything(form);
    for (int i = 0; i < 10 && !form.play.PuzzleComplete; ++i) game.Frame(100);
    ASSERT_TRUE(form.play.PuzzleComplete);
    while (form.play.FinishedTime + 100 < 4000) game.Frame(100);
    // The loop stops once FinishedTime is 3900 or more, so the next 100 ms frame is the one that
    // switches screens.
    ASSERT_EQ(form.shell.CurrentScreen, Screen::Play);
    // Escape is queued into that switching frame. The switch to Finished wins, and the name entry
    // stays open instead of the game leaving for the menu.
    game.platform.Push(EscapeDown());
    game.Frame(100);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Finished);
    EXPECT_TRUE(form.records.EnteringName);
    game.platform.Push(Typed('a'));
    game.Frame();
    // The name typed once the entry is open lands in HighScores[1], and the tool has been reset to
    // PickUp.
    EXPECT_EQ(form.records.HighScores[1].PlayerName, "a");
    EXPECT_EQ(form.input.CurrentTool, Tool::PickUp);
}

// Keys of the finish are not the player's name: a tool key held as the
// entry opens repeats into nothing, and a key typed during the frame that
// opened it (handled after that frame) is left out; what is typed once the
// entry is open goes in.
TEST(PlayCompletion, KeysOfTheFinishAreNotTypedIntoTheName) {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();
    JoinEverything(form);
    for (int i = 0; i < 10 && !form.play.PuzzleComplete; ++i) game.Frame(100);
    ASSERT_TRUE(form.play.PuzzleComplete);
    while (form.play.FinishedTime + 100 < 4000) game.Frame(100);
    PlatformEvent zDown;
    zDown.type = PlatformEvent::Type::KeyDown;
    zDown.key = 'Z';
    game.platform.Push(zDown);
    game.platform.Push(Typed('z'));
    // The start time of the switching frame is kept so that a later event can be stamped as typed
    // during that frame.
    const uint32_t lastFrameStart = game.platform.Milliseconds();
    game.Frame(100);
    ASSERT_EQ(form.shell.CurrentScreen, Screen::Finished);
    ASSERT_TRUE(form.records.EnteringName);
    // name is a reference, so each later check sees the entry as it is at that moment.
    const std::string& name = form.records.HighScores[1].PlayerName;

    // 'p' is stamped 50 ms into the frame that opened the entry. It is handled only afterwards,
    // yet it is still left out of the name.
    game.platform.Push(Typed('p'), lastFrameStart + 50);
    game.platform.Push(Typed('z'));  // the held key repeats
    game.Frame();
    EXPECT_EQ(name, "");
    // FinishPaused staying false shows that the left-out 'p' did not reach the pause tool either.
    EXPECT_FALSE(form.input.FinishPaused) << "nor does it reach the tools";

    // Once Z is released, its characters are no longer held back, so the typed 'z' and 'b' both go
    // in.
    PlatformEvent zUp = zDown;
    zUp.type = PlatformEvent::Type::KeyUp;
    game.platform.Push(zUp);
    game.platform.Push(Typed('z'));
    game.platform.Push(Typed('b'));
    game.Frame();
    EXPECT_EQ(name, "zb");
}

}  // namespace
}  // namespace velmar::testing
