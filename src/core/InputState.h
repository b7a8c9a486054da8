// Input values recorded by the event handlers and read by the screens.
#pragma once

#include <cstdint>

#include "core/Tool.h"

namespace velmar {

class PlayImageSprite;

struct InputState {
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool LeftButtonDown = false;
    bool EscapePressed = false;
    bool KeyTyped = false;
    Tool CurrentTool = Tool::PickUp;
    bool ModifierTool = false;
    PlayImageSprite* TargetSprite = nullptr;
    bool HoldingPiece = false;
    bool FinishPaused = false;
};

}  // namespace velmar
