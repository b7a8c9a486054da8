// The finish of a puzzle (score, place in the table, the player's name) and
// the table of the eight best scores.
#include "core/Screen.h"
#include "menus/MenuScreens.h"
#include "platform/Platform.h"
#include "records/GameInProgress.h"
#include "records/Scores.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"

namespace velmar {

namespace {

// The finished screen while the player types a name for a new high score.
void NameEntryFrame(GameContext& form, int32_t lagCount);
void HighScoresFrame(GameContext& form, int32_t lagCount);

constexpr int kNameMaxWidth = 200;
// Room for a name and a picture name before the next column begins.
constexpr int kNameColumnWidth = 205;
constexpr int kPictureColumnWidth = 228;

void DrawHighScoreTable(GameContext& form) {
    DrawImage(form, "highscores", 303, 93);
    DrawImage(form, "bestscoretabel", 46, 154);
    for (int i = 1; i <= RankedHighScores; ++i) {
        const HighScoreEntry& e = form.records.HighScores[static_cast<size_t>(i)];
        const int y = i * 38 + 170;
        DrawMenuText(form, 65, y, FitMenuText(form, e.PlayerName, kNameColumnWidth));
        DrawMenuText(form, 280, y, FitMenuText(form, e.PictureName, kPictureColumnWidth));
        DrawMenuText(form, 518, y, std::to_string(e.Pieces));
        DrawMenuText(form, 600, y, FormatPlayTime(e.TimeMs));
        const std::string score = std::to_string(e.Score);
        DrawMenuText(form, 730 - MenuTextWidth(form, score), y, score);
    }
}

// Slide, clicks, timers and Escape shared by the name entry and the table:
// OK and Back both lead back to the main menu. True when the screen is left.
bool TableScreenInput(GameContext& form, int32_t dt) {
    if (SlideBottomButtons(form, dt)) {
        if (form.menu.PendingAction == MenuAction::Ok || form.menu.PendingAction == MenuAction::Back) {
            form.records.EnteringName = false;
            form.SetScreen(Screen::MainMenu);
            return true;
        }
    }
    if (form.input.LeftButtonDown) {
        if (PointInRect(form, OkButtonRect)) MenuClick(form, MenuAction::Ok);
        if (PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
    }
    FallMenuTimers(form, dt);
    EscapeAsBack(form, MenuAction::Back);
    return false;
}

}  // namespace

FrameFn EnterFinishedScreen(GameContext& form) {
    auto& menu = form.menu;
    auto& records = form.records;
    ResetBottomButtons(form);
    PrepareMenuBackdrop(form);

    HighScoreEntry& entry = records.NewEntry;
    entry.PictureName = PictureNameFromPath(menu.GamePicturePath);
    entry.TimeMs = form.play.PlayTimeMs;
    form.play.GameInProgress = false;
    // Finished: nothing is left to resume.
    EndGameInProgress(form);
    entry.Pieces = static_cast<uint8_t>(form.puzzle.GridN * form.puzzle.GridN);
    entry.Score = ComputeScore(entry.Pieces, entry.TimeMs);

    const int rank = HighScoreRank(records, entry.Score);
    if (rank == 0) {
        form.SetScreen(Screen::MainMenu);
        return nullptr;
    }
    InsertHighScore(records, entry, rank);
    records.NewEntryRank = rank;
    records.EnteringName = true;
    // What was typed or held before the entry opened is not the name.
    auto& input = form.input;
    input.NameOpenedAtMs = form.platform.Milliseconds();
    input.KeysDownBeforeName.reset();
    for (size_t key = 0; key < input.KeysDown.size(); ++key)
        if (input.KeysDown[key] && vk::TypesText(static_cast<int>(key))) input.KeysDownBeforeName.set(key);
    return NameEntryFrame;
}

namespace {

void NameEntryFrame(GameContext& form, int32_t dt) {
    auto& records = form.records;
    if (TableScreenInput(form, dt)) return;
    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    std::string& name = records.HighScores[static_cast<size_t>(records.NewEntryRank)].PlayerName;
    while (!name.empty() && MenuTextWidth(form, name) > kNameMaxWidth) name.pop_back();
    DrawHighScoreTable(form);
    if (records.EnteringName) {
        records.CaretClock += dt;
        if (static_cast<int64_t>(records.CaretClock) / 400 % 2 == 0)
            DrawImage(form, "caret", MenuTextWidth(form, name) + 66, records.NewEntryRank * 38 + 166);
    }
    DrawBottomButtons(form);
    DrawPointer(form);
    // Not paced: the table after a finish shows every frame of its moments.
}

}  // namespace

FrameFn EnterHighScores(GameContext& form) {
    ResetBottomButtons(form);
    PrepareMenuBackdrop(form);
    return HighScoresFrame;
}

namespace {

void HighScoresFrame(GameContext& form, int32_t dt) {
    if (TableScreenInput(form, dt)) return;
    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    DrawHighScoreTable(form);
    DrawBottomButtons(form);
    DrawPointer(form);
}

}  // namespace

FrameDue HighScoresNextDue(const GameContext& form) { return DueAtTheDriftsPaceIf(BottomButtonsAtRest(form)); }

}  // namespace velmar
