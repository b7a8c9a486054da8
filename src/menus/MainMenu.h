// The main menu's hit test: 300 < MouseX < 501 and y < MouseY < y + 35.
#pragma once

namespace velmar {

class GameContext;

bool InMainMenuButton(const GameContext& form, int x, int y);

}  // namespace velmar
