// The options' switches and sliders, shared with the tests.
#pragma once

#include <cstdint>

namespace velmar {

class GameContext;

// The slider maps X 420 to 0 and X 620 to 256, held to 0..255.
uint16_t SliderVolume(int mouseX);
int SliderKnobX(uint16_t volume);

// Music on starts the menu music, off stops it.
void SetMusicOn(GameContext& form, bool on);
// Sounds on starts the sound output; without a device sounds stay off.
void SetSoundsOn(GameContext& form, bool on);

}  // namespace velmar
