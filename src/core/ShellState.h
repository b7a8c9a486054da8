// Program-wide values of the application shell: paths, the current screen,
// the intro's clock and the title's slide.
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
    double TitleY = -200.0;
    std::string Caption;
    bool Closed = false;  // the main window has been closed; the loop ends
};

}  // namespace velmar
