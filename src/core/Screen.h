// The screens of the game. The numbers are stable: they appear in state dumps
// and in the driver's scripts. 6 and 9 belong to no screen.
#pragma once

#include <cstdint>

namespace velmar {

enum class Screen : uint8_t {
    Intro = 0,
    MainMenu = 1,
    NewGame = 2,
    Play = 3,
    LoadGame = 4,
    SaveGame = 5,
    Options = 7,
    Credits = 8,
    Exit = 10,
    HighScores = 11,
    Finished = 12,
};

constexpr int ScreenNumber(Screen screen) { return static_cast<int>(screen); }

}  // namespace velmar
