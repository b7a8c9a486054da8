// A short message to the player, shown centred above the menu's content for
// a few seconds (a game that cannot start, a damaged configuration file).
#pragma once

#include <cstdint>
#include <string>

namespace velmar {

class TMainForm;

constexpr double NoticeShownMs = 4000;

void ShowMenuNotice(TMainForm& form, const std::string& text);
// Draws the notice while it lasts and lets its time run out.
void DrawMenuNotice(TMainForm& form, int32_t dt);

}  // namespace velmar
