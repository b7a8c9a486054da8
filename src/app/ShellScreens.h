// The two screens that belong to the shell: the intro and the exit.
#pragma once

#include "ui/GameContext.h"

namespace velmar {

FrameFn EnterIntro(GameContext& form);
FrameFn EnterExit(GameContext& form);

}  // namespace velmar
