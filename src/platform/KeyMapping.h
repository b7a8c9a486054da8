// Turning the window system's key codes into the virtual-key codes the game's
// keyboard handlers compare against. Kept free of SDL types so that it can be
// checked without a window.
#pragma once

#include <cstdint>

namespace velmar {

// sdlKeycode is an SDL_Keycode value (layout-dependent key symbol). Returns the
// virtual-key code, or 0 for keys the game has no code for.
int VirtualKeyFromSdlKeycode(int32_t sdlKeycode);

}  // namespace velmar
