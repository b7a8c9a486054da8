// Program-wide values of the application shell: paths, the current screen,
// the intro's clock and the main-menu layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/GamePaths.h"
#include "core/Screen.h"

namespace velmar {

struct ShellState {
    std::string AppDir;      // the content folder (archives, music), with its trailing '/'
    GamePaths Paths;         // where the content is read and the player's files written
    bool KeepsFiles = true;  // false when the player's folders cannot be written
    // The desktop's shared thumbnail cache (ending in '/'); empty: none.
    std::string ThumbnailCacheFolder;
    Screen CurrentScreen = Screen::Intro;
    int32_t IntroTime = 0;
    bool IntroSoundPlayed = false;
    std::array<int32_t, 11> MenuRowY{};  // entries 1..10 used
    double TitleY = -200.0;
    std::string Caption;
    bool Closed = false;  // the main window has been closed; the loop ends
    // Set by the current screen's frame: for this many milliseconds after it,
    // the screen has nothing due but counting time, so frames in between would
    // draw the same picture. 0 (each frame starts with it): the next frame is due.
    uint32_t NothingDueMs = 0;
    // Set by the current screen's frame when all that moves on it moves so
    // slowly that frames this many milliseconds apart still show each of its
    // steps (the menus' drift): the next frame is due then, whether or not
    // this one changed the picture. 0 (each frame starts with it): no such pace.
    uint32_t FramePaceMs = 0;
};

}  // namespace velmar
