// The play screen's parts that other code reaches: the sprites' view of the
// game and the completion test.
#pragma once

#include <array>
#include <cstdint>

#include "core/MenuAction.h"
#include "play/PlaySprites.h"
#include "ui/FrameDue.h"
#include "ui/GameContext.h"

namespace velmar {

class GameContext;

// Switching to the play screen: a new game's puzzle is built first (back to
// the main menu when the picture is refused); a game in progress resumes.
FrameFn EnterPlay(GameContext& form);

// When the play screen next needs a frame: while nothing moves of itself it
// only counts time, until the clock's next second or the next completion
// check.
FrameDue PlayNextDue(const GameContext& form);

PlayContext MakePlayContext(GameContext& form);

// The "ttimec" patterns of the clock's five places (minutes tens and units,
// the colon, seconds tens and units); -1 where nothing is drawn.
std::array<int, 5> ClockPatterns(uint32_t playTimeMs);

// A button of the toolbar (the rows of play/Toolbar.inc).
struct ToolbarButton {
    const char* image;
    int drawX, drawY;
    int left, top, width, height;
    bool turnTool;  // active only while pieces can be turned
    MenuAction action;
};

// The button that starts `action`.
const ToolbarButton& ToolbarButtonOf(MenuAction action);

}  // namespace velmar
