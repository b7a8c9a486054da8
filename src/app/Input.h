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

}  // namespace velmar
