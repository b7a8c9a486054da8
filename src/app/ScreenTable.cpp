// The screen table: every screen of the game with the preparation that
// resets its values and installs its frame, and the answer it gives the
// frame loop after each of its frames (when it next needs one). SetScreen is
// a lookup in it.
#include <array>

#include "app/MainForm.h"
#include "app/ShellScreens.h"
#include "menus/MenuScreens.h"
#include "play/PlayScreen.h"
#include "records/GameInProgress.h"
#include "ui/MenuFramework.h"

namespace velmar {

namespace {

// A new puzzle replaces the game kept from before.
FrameFn EnterPlayReplacingKeptGame(GameContext& form) {
    if (!form.play.GameInProgress) EndGameInProgress(form);
    return EnterPlay(form);
}

struct ScreenUnit {
    Screen screen;
    EnterFn enter;
    NextDueFn nextDue;
};

constexpr std::array<ScreenUnit, 11> kScreens{{
    {Screen::Intro, EnterIntro, DueEveryFrame},
    {Screen::MainMenu, EnterMainMenu, MenuNextDue},
    {Screen::NewGame, EnterNewGame, NewGameNextDue},
    {Screen::Play, EnterPlayReplacingKeptGame, PlayNextDue},
    {Screen::LoadGame, EnterLoadGame, LoadGameNextDue},
    {Screen::SaveGame, EnterSaveGame, SaveGameNextDue},
    {Screen::Options, EnterOptions, OptionsNextDue},
    {Screen::Credits, EnterCredits, MenuNextDue},
    {Screen::Exit, EnterExit, DueEveryFrame},
    {Screen::HighScores, EnterHighScores, HighScoresNextDue},
    {Screen::Finished, EnterFinishedScreen, MenuNextDue},
}};

}  // namespace

void TMainForm::SetScreen(Screen screen) {
    ++screenChanges_;
    shell.CurrentScreen = screen;
    // The frame timer stops while the screen prepares, so the time that takes
    // never reaches the next frame.
    frameTimer.SetEnabled(false);
    // A name is typed only on its own screen: whatever is typed elsewhere (a
    // tool key on the menu) never goes into a hidden name.
    if (screen != Screen::Finished) records.EnteringName = false;
    if (screen != Screen::SaveGame) records.EditingSlotName = false;
    for (const ScreenUnit& unit : kScreens) {
        if (unit.screen != screen) continue;
        // A preparation that sent the game on to another screen has already
        // installed that screen's frame.
        if (const FrameFn frame = unit.enter(*this)) {
            frame_ = frame;
            nextDue_ = unit.nextDue;
        }
        break;
    }
    frameTimer.SetEnabled(true);
}

}  // namespace velmar
