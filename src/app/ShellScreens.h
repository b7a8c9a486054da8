// The two screens that belong to the shell: the intro and the exit.
#pragma once

#include "ui/GameContext.h"

namespace velmar {

FrameFn EnterIntro(GameContext& form);
FrameFn EnterExit(GameContext& form);

// The one way the game ends, from the exit screen or the window closed:
// the game in progress and the settings kept, the music stopped, the desktop
// given back, no frame after it.
void LeaveGame(GameContext& form);

}  // namespace velmar
