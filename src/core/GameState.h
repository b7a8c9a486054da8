// Every program-wide value of the game in one plain struct: no components,
// no handles, nothing that acts. The services that act on it (display,
// sprite engines, image lists, sound and music) live in the game context.
#pragma once

#include "core/AudioState.h"
#include "core/InputState.h"
#include "core/KeepingState.h"
#include "core/MenuState.h"
#include "core/NoticeState.h"
#include "core/PlayState.h"
#include "core/Preferences.h"
#include "core/PuzzleState.h"
#include "core/Random.h"
#include "core/RecordsState.h"
#include "core/Settings.h"
#include "core/ShellState.h"

namespace velmar {

// Grouped by the part of the game that drives them.
struct GameState {
    ShellState shell;
    InputState input;
    Settings settings;
    Preferences preferences;  // settings.ini
    AudioState audio;
    MenuState menu;
    RecordsState records;
    NoticeState notice;  // the line over the screen
    PlayState play;
    PuzzleState puzzle;
    GameRandom random;
    KeepingState keeping;  // what was last handed to the disk
};

}  // namespace velmar
