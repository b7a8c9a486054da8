// Values shared by the menu screens: the click and page timers, the sliding
// buttons, the picture chosen on the new-game screen and the options backup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MenuAction.h"
#include "core/Picture.h"

namespace velmar {

struct SettingsBackup {
    bool RotatePieces = false;
    bool MusicOn = false;
    bool SoundsOn = false;
    uint16_t MusicVolume = 0;
    uint16_t SoundsVolume = 0;
};

// Where the sliding buttons wait, off the board, until they slide in: Back
// and OK at the bottom, the main menu's two columns, the grid sizes of the
// new-game screen.
constexpr double BackButtonOffX = -100;
constexpr double OkButtonOffX = 800;
constexpr double RightSlideOffX = 800;
constexpr double LeftSlideOffX = -200;
constexpr double GridButtonsOffY = 600;

struct MenuState {
    double ClickTimer = 0;
    double PageTimer = 0;
    MenuAction PendingAction = MenuAction::None;
    double BackButtonX = BackButtonOffX;
    double OkButtonX = OkButtonOffX;
    double RightSlideX = RightSlideOffX;
    double LeftSlideX = LeftSlideOffX;
    double GridButtonsY = GridButtonsOffY;
    bool MenuBackdropBuilt = false;
    SettingsBackup Backup;

    // New-game selection.
    std::vector<std::string> PictureList;  // full paths, sorted by file name
    int16_t PictureIndex = 0;
    int32_t CurrentPage = 1;
    int32_t PageCount = 0;
    // [0]: the folder has been listed; [p]: the thumbnails of page p are made.
    std::vector<bool> PageLoaded = std::vector<bool>(1, false);
    // Image-list index of each picture's thumbnail, -1 while not made,
    // ThumbnailPending while the maker below is making it.
    std::vector<int32_t> Thumbnails;
    // Image-list items of thumbnails let go (pages far from the one shown),
    // filled again by the next thumbnails made.
    std::vector<int32_t> SpareThumbnailItems;

    // The picture of the puzzle actually being played, fixed when it is built
    // or loaded: browsing the pictures during a game, or the folder listing
    // that follows a quick load, must not change what a save or the score
    // table records.
    std::string GamePicturePath;
    int16_t GamePictureIndex = 0;

    // The picture the last check before a build or load decoded, kept for
    // that build so that it is decoded once: taken (and emptied) by it.
    std::string CheckedPicturePath;
    PictureData CheckedPicture;

    double VolumeClickMs = 0;  // the sound slider's click accumulator
};

}  // namespace velmar
