#include "platform/DisplayServerWatch.h"

// SDL's window-system header brings Xlib, whose names (KeyPress, Font,
// None...) are macros and types that the platform's own headers use: this
// file includes none of them.
#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

namespace velmar {

namespace {

// Xlib calls the process-wide handler first, then the connection's own; the
// default ones print a line and end the process. When both return, Xlib
// marks the connection dead and its calls return at once.
extern "C" int ReturnFromBrokenConnection(Display*) { return 0; }

extern "C" void OnBrokenConnection(Display*, void* gone) { *static_cast<bool*>(gone) = true; }

}  // namespace

void WatchDisplayServer(SDL_Window* window, bool& gone) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(ReturnFromBrokenConnection);
    XSetIOErrorExitHandler(info.info.x11.display, OnBrokenConnection, &gone);
}

}  // namespace velmar
