// Input values recorded by the event handlers and read by the screens.
#pragma once

#include <bitset>
#include <cstdint>

#include "core/Tool.h"

namespace velmar {

// Virtual-key codes the game keeps track of are below this.
constexpr int KeyCodeCount = 256;

struct InputState {
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool LeftButtonDown = false;
    bool EscapePressed = false;
    bool KeyTyped = false;
    Tool CurrentTool = Tool::PickUp;
    bool ModifierTool = false;
    bool HoldingPiece = false;
    bool FinishPaused = false;
    // A drag: the press that picked up the carried sprite, where it was, and
    // whether the pointer has since gone further than DragSlop with the
    // button held. Releasing the button after such a move puts it down.
    bool PressPickedUp = false;
    int32_t PressX = 0;
    int32_t PressY = 0;
    bool Dragged = false;
    // Keys down now (virtual-key codes), and those that were already down
    // when a name entry opened: their characters are not typed into it.
    std::bitset<KeyCodeCount> KeysDown;
    std::bitset<KeyCodeCount> KeysDownBeforeName;
    // The moment (platform clock) the name entry opened; characters typed
    // before it belong to the finish, not to the name.
    uint32_t NameOpenedAtMs = 0;
};

// Pixels the pointer may wander with the button held and a press still
// count as a click (which picks up for carrying), not a drag.
constexpr int32_t DragSlop = 4;

}  // namespace velmar
