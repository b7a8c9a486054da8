// The window's input handlers: they record what the next frame reads, and a
// few act at once (play-screen clicks, names being typed, F1 and F2).
#pragma once

#include "platform/Platform.h"

namespace velmar {

class TMainForm;

void DXDrawMouseMove(TMainForm& form, int x, int y);
void DXDrawMouseDown(TMainForm& form, MouseButton button);
void dxdrawMouseUp(TMainForm& form, MouseButton button);
void FormKeyDown(TMainForm& form, int key, ShiftState shift);
void dxdrawKeyDown(TMainForm& form, int key);
// typedAtMs: when the character was typed, on the platform's clock.
void FormKeyPress(TMainForm& form, unsigned char c, uint32_t typedAtMs);
void FormKeyUp(TMainForm& form, int key, ShiftState shift);

}  // namespace velmar
