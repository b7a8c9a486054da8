// Input values recorded by the event handlers and read by the screens.
#pragma once

#include <cstdint>

namespace velmar {

class TImageP;

struct InputState {
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool LeftButtonDown = false;
    bool EscapePressed = false;
    bool KeyTyped = false;
    int32_t CurrentTool = 1;  // 1 pick up / put down, 2 hint, 3 turn left, 4 turn right
    bool ModifierTool = false;
    TImageP* TargetSprite = nullptr;
    bool HoldingPiece = false;
    bool FinishPaused = false;
};

}  // namespace velmar
