// The one short line of text shown over whatever screen is on, for troubles
// the game can go on from: a picture that cannot be played, a saved game
// that cannot be loaded or written, a damaged settings file.
#pragma once

#include <cstdint>
#include <string>

namespace velmar {

class GameContext;

constexpr int32_t NoticeShowMs = 2500;

void ShowNotice(GameContext& form, std::string text);
// Called by the frame loop after the screen's handler has drawn.
void DrawNotice(GameContext& form, int32_t dt);
// How long the notice has nothing due: until it goes (with none shown, as
// long as can be); 0 for one that has not been drawn yet.
uint32_t NoticeNothingDueMs(const GameContext& form);

}  // namespace velmar
