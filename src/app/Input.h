// The window's input handlers: they record what the next frame reads, and a
// few act at once (play-screen clicks, names being typed, F1 and F2).
#pragma once

#include "platform/Platform.h"

namespace velmar {

class TMainForm;

void DXDrawMouseMove(TMainForm& form, int x, int y);
void DXDrawMouseDown(TMainForm& form, MouseButton button);
void dxdrawMouseUp(TMainForm& form);
void FormKeyDown(TMainForm& form, int key, ShiftState shift);
void dxdrawKeyDown(TMainForm& form, int key);
void FormKeyPress(TMainForm& form, unsigned char c);
void FormKeyUp(TMainForm& form, ShiftState shift);

// Play-screen parts of the handlers (src/play).
// The pointer moved: the preview goes back to its thumbnail when the pointer
// leaves the toolbar's picture button.
void PlayPointerMoved(TMainForm& form);
// A left click on the play screen acts on the piece under the pointer.
void PlayLeftClick(TMainForm& form);

}  // namespace velmar
