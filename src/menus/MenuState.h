// Values shared by the menu screens: the click and page timers, the sliding
// buttons, the picture chosen on the new-game screen and the options backup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar {

struct SettingsBackup {
    bool RotatePieces = false;
    bool MusicOn = false;
    bool SoundsOn = false;
    uint16_t MusicVolume = 0;
    uint16_t SoundsVolume = 0;
};

struct MenuState {
    double ClickTimer = 0;
    double PageTimer = 0;
    int32_t PendingAction = 0;
    double BackButtonX = -100;
    double OkButtonX = 800;
    double RightSlideX = 800;
    double LeftSlideX = -200;
    double GridButtonsY = 600;
    bool MenuBackdropBuilt = false;
    SettingsBackup Backup;

    // New-game selection.
    std::vector<std::string> PictureList;  // full paths
    int16_t PictureIndex = 0;
    int32_t CurrentPage = 1;
    std::array<bool, 101> PageLoaded{};  // 0: folder scanned; p: previews of page p built
};

}  // namespace velmar
