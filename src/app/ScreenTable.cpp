// The screen table: every screen of the game with the preparation that
// resets its values and installs its frame. SetScreen is a lookup in it.
#include <array>

#include "app/MainForm.h"
#include "app/ShellScreens.h"
#include "menus/MenuScreens.h"
#include "play/PlayScreen.h"
#include "records/GameInProgress.h"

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
};

constexpr std::array<ScreenUnit, 11> kScreens{{
    {Screen::Intro, EnterIntro},
    {Screen::MainMenu, EnterMainMenu},
    {Screen::NewGame, EnterNewGame},
    {Screen::Play, EnterPlayReplacingKeptGame},
    {Screen::LoadGame, EnterLoadGame},
    {Screen::SaveGame, EnterSaveGame},
    {Screen::Options, EnterOptions},
    {Screen::Credits, EnterCredits},
    {Screen::Exit, EnterExit},
    {Screen::HighScores, EnterHighScores},
    {Screen::Finished, EnterFinishedScreen},
}};

}  // namespace

void TMainForm::SetScreen(Screen screen) {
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
        if (const FrameFn frame = unit.enter(*this)) frame_ = frame;
        break;
    }
    frameTimer.SetEnabled(true);
}

}  // namespace velmar
