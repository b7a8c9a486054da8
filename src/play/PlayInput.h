// The play screen's part of the window's input handlers.
#pragma once

namespace velmar {

class GameContext;

// The pointer moved: the preview goes back to its thumbnail when the pointer
// leaves the toolbar's picture button.
void PlayPointerMoved(GameContext& form);
// A left click on the play screen acts on the piece under the pointer.
void PlayLeftClick(GameContext& form);

}  // namespace velmar
