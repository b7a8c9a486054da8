// The play screen's part of the window's input handlers.
#pragma once

namespace velmar {

class GameContext;

// The pointer moved: the preview goes back to its thumbnail when the pointer
// leaves the toolbar's picture button.
void PlayPointerMoved(GameContext& form);
// The pointer moved with the left button held: a press that picked a piece
// up becomes a drag once the pointer has gone further than DragSlop.
void PlayPointerDragged(GameContext& form);
// A left press on the play screen acts on the piece under the pointer at
// the press.
void PlayLeftClick(GameContext& form);
// The left button released: what a drag carried is put down there. A press
// and release without a drag leaves the piece carried, for the next click.
void PlayLeftRelease(GameContext& form);

}  // namespace velmar
