// The two screens that belong to the shell: the intro and the exit.
#include "app/ShellScreens.h"

#include <algorithm>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "platform/Platform.h"
#include "ui/Audio.h"

namespace velmar {

namespace {

void IntroFrame(GameContext& form, int32_t lagCount) {
    if (form.input.KeyTyped) {
        StopSound(form, "vodivezaved");
        form.SetScreen(Screen::MainMenu);
    }
    auto& logo = form.artImages->Items().Find("vodivezaved");
    auto* surface = form.display->Surface();
    if (form.shell.IntroTime < 255) {
        // The logo fades in over its own rectangle, so it does not jump when
        // the fade ends and it is drawn unscaled.
        const TRect dest{0, 0, logo.Width(), logo.Height()};
        logo.DrawAlpha(*surface, dest, 0, std::max(form.shell.IntroTime, 0));
    } else {
        logo.Draw(*surface, 0, 0, 0);
    }
    form.shell.IntroTime += lagCount;
    if (form.shell.IntroTime > 1000 && !form.shell.IntroSoundPlayed) {
        PlaySound(form, "vodivezaved");
        form.shell.IntroSoundPlayed = true;
    }
    if (form.shell.IntroTime > 7500) form.SetScreen(Screen::MainMenu);
}

void ExitFrame(GameContext& form, int32_t) { LeaveGame(form); }

}  // namespace

void LeaveGame(GameContext& form) {
    form.LeaveProgram();
    form.frameTimer.SetEnabled(false);
    form.platform.CloseDisplay();
    form.shell.Closed = true;
}

FrameFn EnterIntro(GameContext&) { return IntroFrame; }
FrameFn EnterExit(GameContext&) { return ExitFrame; }

}  // namespace velmar
