/*
 * Drives the save, load and finish screens of a RecordsGame through simulated clicks, typing, keys
 * and frames, then checks slot names, slot files on disk, the current screen and the high-score
 * table. Most tests start a 3x3 puzzle with StartPuzzle(1, false), switch screens with SetScreen
 * and run thirty 16 ms frames before the first click. Clicks land on fixed coordinates: OK and
 * Back share one row, and SlotY turns a slot number into its row. RunUntilLeft steps frames after
 * the click that should leave a screen, and each test then checks where the game landed.
 */
#include <gtest/gtest.h>

#include "drive/ScriptRunner.h"
#include "menus/MenuScreens.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "records/RecordsGame.h"
#include "records/SavedGames.h"
#include "records/SlotFile.h"
#include "ui/BackgroundWriter.h"
#include "ui/MenuFramework.h"

namespace velmar {
namespace {

using testing::RecordsGame;
using testing::TempDir;

// Button positions used on the save, load and finish screens alike.
constexpr int OkX = 700, OkY = 560, BackX = 100, BackY = 560;
// Rows are 38 pixels apart: slot 1 is at y 223 and slot 3 at y 299.
int SlotY(int slot) { return slot * 38 + 185; }

struct RecordsScreensFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::PrepareRecordsFolder(dir.Str()); }
    bool SlotFileExists(int slot) { return std::filesystem::exists(dir.Str() + SlotFileName(slot)); }
    // Frames until the screen changes (at most two seconds).
    static void RunUntilLeft(RecordsGame& game, Screen screen) {
        // The 200-frame cap keeps a screen that never changes from hanging the test; the caller's
        // own check then reports it.
        for (int i = 0; i < 200 && game.form->shell.CurrentScreen == screen; ++i) game.Frame(16);
    }
};

TEST_F(RecordsScreensFixture, SavingNamesTheSlot) {
    struct Case {
        const char* typed;
        bool back;
        const char* name;
        bool written;
    };
    // Each row gives the text typed into slot 3, whether Back ends the visit instead of OK, the
    // name expected afterwards and whether the file should exist. Typing nothing keeps the default
    // "Save 3", Back throws the typed name away and writes no file, and "\b" is a backspace, so
    // "ab\bc" leaves "ac".
    const Case cases[] = {
        {"", false, "Save 3", true},
        {"abc", false, "abc", true},
        {"abc", true, "Empty Slot", false},
        {"ab\bc", false, "ac", true},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and game, so a file written by one case cannot make slot 3
        // look taken in the next.
        TempDir run;
        testing::PrepareRecordsFolder(run.Str());
        RecordsGame game(run.Str());
        game.StartPuzzle(1, false);
        game.form->SetScreen(Screen::SaveGame);
        game.Frames(30, 16);
        game.Click(200, SlotY(3));
        EXPECT_EQ(game.form->records.SelectedSlot, 3);
        EXPECT_TRUE(game.form->records.EditingSlotName);
        // Selecting an empty slot starts editing with a blank name rather than "Empty Slot".
        EXPECT_EQ(game.form->records.SlotNames[3], "");
        game.Type(c.typed);
        // Types, then runs one frame so the typed text takes effect before the button is clicked.
        game.Frame(16);
        if (c.back)
            game.Click(BackX, BackY);
        else
            game.Click(OkX, OkY);
        RunUntilLeft(game, Screen::SaveGame);
        EXPECT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu) << c.typed;
        EXPECT_EQ(game.form->records.SlotNames[3], c.name) << c.typed;
        // The file is checked by its literal name, so the slot-to-file naming is tested as well.
        EXPECT_EQ(std::filesystem::exists(run.Str() + "puzzle03.sav"), c.written) << c.typed;
    }
}

TEST_F(RecordsScreensFixture, EscapeDuringTheSavedNoticeStillSaves) {
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.form->SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    // OK with no slot clicked saves into slot 1 and shows the saved notice; Escape then arrives
    // while that notice is still up.
    game.Click(OkX, OkY);
    EXPECT_TRUE(game.form->records.SavedNoticeShown);
    game.Key(vk::Escape);
    RunUntilLeft(game, Screen::SaveGame);
    EXPECT_TRUE(SlotFileExists(1));
    EXPECT_EQ(game.form->records.SlotNames[1], "Save 1") << "a slot saved without a click is not left as Empty Slot";
}

// The save screen entered again after a save: Back undoes nothing of the
// last visit's naming, and the slots take clicks at once.
TEST_F(RecordsScreensFixture, ASecondVisitToTheSaveScreenStartsAfresh) {
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    game.StartPuzzle(1, false);
    f.SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    // The first visit names slot 1 "kept" and saves it, so the second visit starts from a slot
    // that is both named and written.
    game.Click(200, SlotY(1));
    game.Type("kept");
    game.Click(OkX, OkY);
    ASSERT_TRUE(f.records.SavedNoticeShown);
    RunUntilLeft(game, Screen::SaveGame);
    ASSERT_EQ(f.records.SlotNames[1], "kept");

    f.SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    // Clicking a slot straight after the settling frames checks that the slots respond on a second
    // visit.
    game.Click(200, SlotY(3));
    EXPECT_EQ(f.records.SelectedSlot, 3) << "the slots take clicks again";
    // Slot 1 is selected, then left with Back: its saved name must survive, and slot 3, clicked
    // but never saved, stays "Empty Slot".
    game.Click(200, SlotY(1));
    game.Click(BackX, BackY);
    RunUntilLeft(game, Screen::SaveGame);
    EXPECT_EQ(f.shell.CurrentScreen, Screen::MainMenu);
    EXPECT_EQ(f.records.SlotNames[1], "kept");
    EXPECT_EQ(f.records.SlotNames[3], "Empty Slot");
}

// After a finish left with Escape the menu still offers Save, but there is
// no game to write: the slot keeps its name and its file, and a notice says so.
TEST_F(RecordsScreensFixture, ASolvedPuzzleIsNotSavedAndItsSlotStaysAsItWas) {
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    game.StartPuzzle(1, false);
    // Slot 2 gets a real file first, so the refused save below can be checked against a slot that
    // already holds a game.
    ASSERT_TRUE(SaveGame(f, 2));
    f.records.SlotNames[2] = "old";
    // Every join flag of the 3x3 grid set makes the puzzle count as solved, and SaveGame refuses
    // it before any frame has run.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) f.puzzle.JoinFlags[r][c] = {1, 1, 1, 1};
    EXPECT_FALSE(SaveGame(f, 4)) << "joined but not yet tested: still solved";
    for (int i = 0; i < 40 && !f.play.PuzzleComplete; ++i) game.Frame(16);
    ASSERT_TRUE(f.play.PuzzleComplete);
    // Escape leaves the finish for the main menu while GameInProgress stays true, which is why the
    // save screen is still reachable.
    game.Key(vk::Escape);
    game.Frame(16);
    ASSERT_EQ(f.shell.CurrentScreen, Screen::MainMenu);
    ASSERT_TRUE(f.play.GameInProgress);
    // The settings and the game in progress (kept after the joins) are on
    // their own thread: on the disk before the save screen is tried.
    f.writer->Flush();
    // The folder is recorded here so the end of the test can show that the refused saves wrote,
    // renamed and removed nothing.
    const auto filesBefore = testing::FolderContents(dir.Str());

    f.SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(2));
    game.Type("new");
    game.Click(OkX, OkY);
    EXPECT_FALSE(f.records.SavedNoticeShown) << "no \"Game saved\"";
    EXPECT_FALSE(f.notice.Line.empty());
    EXPECT_EQ(f.records.SlotNames[2], "old");
    // OK on an empty slot is refused in the same way, and its name is not filled in with a
    // default.
    game.Click(200, SlotY(3));
    game.Click(OkX, OkY);
    EXPECT_EQ(f.records.SlotNames[3], "Empty Slot");
    game.Click(BackX, BackY);
    RunUntilLeft(game, Screen::SaveGame);
    EXPECT_EQ(f.records.SlotNames[2], "old");
    EXPECT_EQ(f.records.SlotNames[3], "Empty Slot");
    // Flushing again makes any write the save screen might have queued visible to the comparison.
    f.writer->Flush();
    EXPECT_EQ(testing::FolderContents(dir.Str()), filesBefore);
}

// The driver types as the window does: UTF-8 text becomes Latin-1
// characters, and characters beyond Latin-1 are left out.
TEST_F(RecordsScreensFixture, TheDriverTypesAsTheWindowDoes) {
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.form->SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(3));
    ScriptRunner runner(game.platform, *game.form, 16);
    // The script text holds "Zo", a two-byte UTF-8 sequence that must become the single Latin-1
    // byte 0xEB, a space, a three-byte sequence beyond Latin-1 that must be dropped, and "!".
    runner.Step("type Zo\xC3\xAB \xE6\x97\xA5!");
    runner.Step("frames 1");
    EXPECT_EQ(game.form->records.SlotNames[3], "Zo\xEB !");
}

TEST_F(RecordsScreensFixture, MovingOffAnEmptySlotGivesItsNameBack) {
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.form->records.SlotNames[5] = "kept";
    game.form->SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(2));
    game.Type("xy");
    // Clicking slot 5 while slot 2's typed name is unsaved gives slot 2 back "Empty Slot"; the
    // "xy" is lost and slot 5 keeps its existing name.
    game.Click(200, SlotY(5));
    EXPECT_EQ(game.form->records.SlotNames[2], "Empty Slot");
    EXPECT_EQ(game.form->records.SlotNames[5], "kept");
    EXPECT_EQ(game.form->records.SelectedSlot, 5);
}

TEST_F(RecordsScreensFixture, LoadScreenIgnoresOkOnAnEmptySlotAndLoadsANamedOne) {
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.form->SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(4));
    game.Click(OkX, OkY);
    RunUntilLeft(game, Screen::SaveGame);
    ASSERT_TRUE(SlotFileExists(4));

    RecordsGame next(dir.Str());
    // A second game over the same folder; slot 4 is named by hand so the load screen treats it as
    // holding a game, while slot 2 keeps the empty name.
    next.form->records.SlotNames[4] = "Save 4";
    next.form->SetScreen(Screen::LoadGame);
    next.Frames(30, 16);
    next.Click(200, SlotY(2));
    next.Click(OkX, OkY);
    // Sixty frames leave time for any screen change, so staying on the load screen shows that OK
    // on an empty slot was ignored.
    next.Frames(60, 16);
    EXPECT_EQ(next.form->shell.CurrentScreen, Screen::LoadGame) << "slot 2 is an Empty Slot";
    next.Click(200, SlotY(4));
    next.Click(OkX, OkY);
    RunUntilLeft(next, Screen::LoadGame);
    EXPECT_EQ(next.form->shell.CurrentScreen, Screen::Play);
    EXPECT_TRUE(next.form->play.GameInProgress);
    // A 3x3 puzzle loads back as nine pieces.
    EXPECT_EQ(next.Pieces().size(), 9u);
}

TEST_F(RecordsScreensFixture, ALoadThatFailsStaysOnTheLoadScreen) {
    RecordsGame game(dir.Str());
    game.form->records.SlotNames[6] = "gone";  // named, but its file is missing
    game.form->SetScreen(Screen::LoadGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(6));
    game.Click(OkX, OkY);
    game.Frames(60, 16);
    // The failed load stays on the load screen, starts no game and explains itself in the notice
    // line.
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::LoadGame);
    EXPECT_FALSE(game.form->play.GameInProgress);
    EXPECT_FALSE(game.form->notice.Line.empty());
}

// A finished 3x3 puzzle in 30 s scores 576.
void Finish(RecordsGame& game, uint32_t ms = 30000) {
    game.StartPuzzle(1, false);
    game.form->play.PlayTimeMs = ms;
    // Entering Finished directly, with no play at all, is what scores and ranks the game in these
    // tests.
    game.form->SetScreen(Screen::Finished);
}

TEST_F(RecordsScreensFixture, FinishEntersTheTableAndTakesAName) {
    RecordsGame game(dir.Str());
    auto& records = game.form->records;
    records.HighScores[1].Score = 600;
    records.HighScores[2].Score = 576;
    // Entry 9 is set above every other score to check that ranking the new entry leaves it
    // untouched.
    records.HighScores[9].Score = 9999;
    Finish(game);
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Finished);
    // 600 stays first and the equal 576 already in the table keeps rank 2, so the new 576 goes in
    // at rank 3.
    EXPECT_EQ(records.NewEntryRank, 3) << "an equal score ranks below";
    EXPECT_EQ(records.HighScores[3].Score, 576);
    EXPECT_EQ(records.HighScores[9].Score, 9999);
    game.Frame(16);
    game.Type("Ann");
    game.Frame(16);
    EXPECT_EQ(records.HighScores[3].PlayerName, "Ann");
    // Eighty W's would overflow the name field. The name is trimmed until its width is at most 200
    // and one more W would pass 200, and a length under 83 (3 for "Ann" plus 80) shows some were
    // dropped.
    game.Type(std::string(80, 'W'));
    game.Frame(16);
    const std::string trimmed = records.HighScores[3].PlayerName;
    EXPECT_LT(trimmed.size(), 83u);
    EXPECT_LE(MenuTextWidth(*game.form, trimmed), 200);
    EXPECT_GT(MenuTextWidth(*game.form, trimmed + "W"), 200);
    game.Click(OkX, OkY);
    RunUntilLeft(game, Screen::Finished);
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu);
    EXPECT_FALSE(records.EnteringName);
    // Typing after the screen is left must not reach the table.
    game.Type("zz");
    game.Frame(16);
    EXPECT_EQ(records.HighScores[3].PlayerName, trimmed) << "the name is closed once the screen is left";
}

TEST_F(RecordsScreensFixture, AScoreEqualToTheEighthGoesStraightToTheMenu) {
    RecordsGame game(dir.Str());
    // Eight equal scores fill ranks 1 to 8, and an equal score ranks below them, so the new 576
    // earns no place and the game goes straight to the menu.
    for (int i = 1; i <= 8; ++i) game.form->records.HighScores[static_cast<size_t>(i)].Score = 576;
    Finish(game);
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::MainMenu);
    EXPECT_FALSE(game.form->records.EnteringName);
    EXPECT_FALSE(game.form->play.GameInProgress);
}

TEST_F(RecordsScreensFixture, EnterEndsTheNameButKeepsTheScreen) {
    RecordsGame game(dir.Str());
    Finish(game);
    // "\r" ends name entry; the "x" typed afterwards must not be added, and the screen stays on
    // Finished until OK.
    game.Type("Bo\r");
    game.Frame(16);
    game.Type("x");
    game.Frame(16);
    EXPECT_FALSE(game.form->records.EnteringName);
    EXPECT_EQ(game.form->records.HighScores[1].PlayerName, "Bo");
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Finished);
}

}  // namespace
}  // namespace velmar
