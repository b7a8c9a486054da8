// The hub of the game: two columns of buttons that slide in from both sides,
// and the credits page.
#include "menus/MainMenu.h"

#include <cmath>

#include "core/Screen.h"
#include "menus/MenuScreens.h"
#include "platform/Platform.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"

namespace velmar {

namespace {

void MainMenuFrame(GameContext& form, int32_t lagCount);
void CreditsFrame(GameContext& form, int32_t lagCount);

// Where players find more free pictures for the Images folder.
constexpr const char* kPicturesPage = "https://commons.wikimedia.org/wiki/Commons:Featured_pictures";

struct MainButton {
    const char* image;
    bool right;  // slides in from the right
    MenuAction action;
};
// Top to bottom; the last two only while a game is in progress.
constexpr MainButton kButtons[9] = {
    {"bnewgame", true, MenuAction::NewGame},
    {"bloadgame", false, MenuAction::LoadGame},
    {"boptions", true, MenuAction::Options},
    {"bcredits", false, MenuAction::Credits},
    {"bhighscores", true, MenuAction::HighScores},
    {"bgetpuzzles", false, MenuAction::GetPuzzles},
    {"bexit", true, MenuAction::Exit},
    {"bsavegame", false, MenuAction::SaveGame},
    {"bresume", true, MenuAction::Resume},
};

// The top of row i (from 0): rows are 36 pixels apart from 223 down.
constexpr int ButtonY(int i) { return 223 + 36 * i; }

int ActiveButtons(const GameContext& form) { return form.play.GameInProgress ? 9 : 7; }

void CarryOut(GameContext& form, MenuAction action) {
    switch (action) {
    case MenuAction::NewGame:
        form.SetScreen(Screen::NewGame);
        break;
    case MenuAction::LoadGame:
        form.SetScreen(Screen::LoadGame);
        break;
    case MenuAction::Options:
        form.SetScreen(Screen::Options);
        break;
    case MenuAction::Credits:
        form.SetScreen(Screen::Credits);
        break;
    case MenuAction::HighScores:
        form.SetScreen(Screen::HighScores);
        break;
    case MenuAction::Exit:
        form.SetScreen(Screen::Exit);
        break;
    case MenuAction::SaveGame:
        form.SetScreen(Screen::SaveGame);
        break;
    case MenuAction::Resume:
        form.SetScreen(Screen::Play);
        break;
    default:
        break;
    }
}

}  // namespace

bool InMainMenuButton(const GameContext& form, int x, int y) {
    const int mx = form.input.MouseX, my = form.input.MouseY;
    return x < mx && mx < x + 201 && y < my && my < y + 35;
}

FrameFn EnterMainMenu(GameContext& form) {
    form.menu.RightSlideX = RightSlideOffX;
    form.menu.LeftSlideX = LeftSlideOffX;
    form.menu.ClickTimer = 0;
    // While a game is in progress its stage music goes on; a game brought
    // back at start has none playing yet, so its own track begins.
    if (!form.play.GameInProgress)
        PlayTrack(form, 1);
    else if (form.audio.CurrentTrack == -1)
        PlayTrack(form, form.play.StageTrack);
    PrepareMenuBackdrop(form);
    return MainMenuFrame;
}

namespace {

void MainMenuFrame(GameContext& form, int32_t dt) {
    auto& menu = form.menu;
    auto& shell = form.shell;
    if (shell.TitleY < 10) {
        shell.TitleY += 0.4 * dt;
        if (shell.TitleY > 10) shell.TitleY = 10;
    }
    if (menu.ClickTimer == 0) {
        if (menu.RightSlideX > 300) {
            menu.RightSlideX -= 1.2 * dt;
            if (menu.RightSlideX < 300) menu.RightSlideX = 300;
        }
        if (menu.LeftSlideX < 300) {
            menu.LeftSlideX += 1.2 * dt;
            if (menu.LeftSlideX > 300) menu.LeftSlideX = 300;
        }
    } else if (menu.ClickTimer < 500) {
        if (menu.PendingAction == MenuAction::GetPuzzles) {
            // The browser opens beside the game; the menu stays where it is.
            form.platform.OpenUrl(kPicturesPage);
            menu.PendingAction = MenuAction::None;
            menu.ClickTimer = 0;
        } else {
            if (menu.RightSlideX < 850) menu.RightSlideX += 1.5 * dt;
            if (menu.LeftSlideX > -250) menu.LeftSlideX -= 1.5 * dt;
        }
        if (menu.RightSlideX >= 850) {
            CarryOut(form, menu.PendingAction);
            return;
        }
    }
    if (form.input.LeftButtonDown) {
        for (int i = 0; i < ActiveButtons(form); ++i)
            if (InMainMenuButton(form, 300, ButtonY(i))) MenuClick(form, kButtons[i].action);
    }
    FallMenuTimers(form, dt);
    form.input.EscapePressed = false;  // the main menu never leaves on Escape
    DrawMenuBackdrop(form, dt);
    DrawTitle(form, static_cast<int>(std::trunc(shell.TitleY)));
    for (int i = 0; i < ActiveButtons(form); ++i) {
        const auto& button = kButtons[i];
        const double x = button.right ? menu.RightSlideX : menu.LeftSlideX;
        const int y = ButtonY(i);
        DrawImage(form, ButtonLook(form, button.image, InMainMenuButton(form, 300, y)), static_cast<int>(std::trunc(x)),
                  y);
    }
    DrawPointer(form);
}

}  // namespace

FrameFn EnterCredits(GameContext& form) {
    ResetBottomButtons(form);
    PrepareMenuBackdrop(form);
    return CreditsFrame;
}

namespace {

void CreditsFrame(GameContext& form, int32_t dt) {
    if (SlideBottomButtons(form, dt, 1.2, false)) {
        if (form.menu.PendingAction == MenuAction::Back) {
            form.SetScreen(Screen::MainMenu);
            return;
        }
    }
    if (form.input.LeftButtonDown && PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
    FallMenuTimers(form, dt);
    EscapeAsBack(form, MenuAction::Back);
    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    DrawImage(form, "credits", 335, 150);
    DrawImage(form, "creditsscreen", 50, 250);
    DrawBottomButtons(form, "");
    DrawPointer(form);
}

}  // namespace

}  // namespace velmar
