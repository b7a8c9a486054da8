// A game context on the headless platform with no service built, whose
// screen changes only record the screen asked for: for the tests of what
// reads and writes the game state alone (hit rectangles, a screen's values),
// below the shell.
#pragma once

#include "platform/HeadlessPlatform.h"
#include "ui/GameContext.h"

namespace velmar::testing {

// Built before the context that keeps a reference to it.
struct BarePlatform {
    HeadlessPlatform headless{""};
};

struct BareContext : private BarePlatform, GameContext {
    BareContext() : GameContext(headless) {}
    void SetScreen(Screen screen) override { shell.CurrentScreen = screen; }
    void LeaveProgram() override {}
    void Mouse(int x, int y) {
        input.MouseX = x;
        input.MouseY = y;
    }
};

}  // namespace velmar::testing
