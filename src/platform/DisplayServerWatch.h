// Losing the window system: when the X server ends (or its connection
// breaks), Xlib's own handler ends the process at once, and the game in
// progress with it. The game's window is watched instead: a broken
// connection marks the platform's display as gone, and the game leaves in
// its own order (the game in progress and the settings kept), as on a signal.
#pragma once

struct SDL_Window;

namespace velmar {

// Watches the connection of the window, when it is an X11 one (elsewhere,
// nothing). Xlib's handler of a broken connection is replaced for the whole
// process by one that returns; the window's connection then sets `gone`,
// which must outlive the connection (the platform's own flag).
void WatchDisplayServer(SDL_Window* window, bool& gone);

}  // namespace velmar
