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

// Older spellings, kept while code written against them is merged.
constexpr Screen ScreenIntro = Screen::Intro;
constexpr Screen ScreenMainMenu = Screen::MainMenu;
constexpr Screen ScreenNewGame = Screen::NewGame;
constexpr Screen ScreenPlay = Screen::Play;
constexpr Screen ScreenLoadGame = Screen::LoadGame;
constexpr Screen ScreenSaveGame = Screen::SaveGame;
constexpr Screen ScreenOptions = Screen::Options;
constexpr Screen ScreenCredits = Screen::Credits;
constexpr Screen ScreenExit = Screen::Exit;
constexpr Screen ScreenHighScores = Screen::HighScores;
constexpr Screen ScreenFinished = Screen::Finished;

}  // namespace velmar
