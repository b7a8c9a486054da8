// The one short line of text shown over whatever screen is on, for troubles
// the game can go on from: a picture that cannot be played, a saved game
// that cannot be loaded or written, a damaged settings file.
#pragma once

#include <cstdint>
#include <string>

#include "ui/FrameDue.h"

namespace velmar {

class GameContext;

constexpr int32_t NoticeShowMs = 2500;

void ShowNotice(GameContext& form, std::string text);
// Called by the frame loop after the screen's handler has drawn.
void DrawNotice(GameContext& form, int32_t dt);
// The notice's next moment: when it goes (never with none shown); at once
// for one that has not been drawn yet.
FrameDue NoticeNextDue(const GameContext& form);

}  // namespace velmar
