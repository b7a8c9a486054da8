// What a press on a menu or toolbar button does once its press (and the
// buttons' slide-out) has run: the pending action of the menu state.
#pragma once

#include <cstdint>

namespace velmar {

enum class MenuAction : uint8_t {
    None,
    // The sub-menus' bottom buttons and the new-game screen's page buttons.
    Ok,
    Back,
    NextPage,
    PreviousPage,
    // The main menu's buttons, top to bottom.
    NewGame,
    LoadGame,
    Options,
    Credits,
    HighScores,
    GetPuzzles,
    Exit,
    SaveGame,
    Resume,
    // The play screen's toolbar, left to right.
    Hint,
    PickUp,
    TurnLeft,
    TurnRight,
    Preview,
    LeavePlay,
};

}  // namespace velmar
