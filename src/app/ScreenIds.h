// Screen numbers. 6 and 9 belong to no screen.
#pragma once

#include <cstdint>

namespace velmar {

constexpr uint8_t ScreenIntro = 0;
constexpr uint8_t ScreenMainMenu = 1;
constexpr uint8_t ScreenNewGame = 2;
// Entering this screen builds a new puzzle only when no game is in progress; a refused picture
// goes back to the main menu.
constexpr uint8_t ScreenPlay = 3;
constexpr uint8_t ScreenLoadGame = 4;
constexpr uint8_t ScreenSaveGame = 5;
constexpr uint8_t ScreenOptions = 7;
constexpr uint8_t ScreenCredits = 8;
constexpr uint8_t ScreenExit = 10;
constexpr uint8_t ScreenHighScores = 11;
// SetScreen installs no frame handler for this number; EnterFinishedScreen chooses one.
constexpr uint8_t ScreenFinished = 12;

}  // namespace velmar
