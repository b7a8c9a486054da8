// Values shared by the menu screens: the click and page timers, the sliding
// buttons, the picture chosen on the new-game screen and the options backup.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MenuAction.h"
#include "core/Picture.h"
#include "core/Preferences.h"
#include "core/Settings.h"

namespace velmar {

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
    // The options and settings.ini's settings as the options screen found them.
    Settings Backup;
    Preferences PreferencesBackup;

    // New-game selection.
    std::vector<std::string> PictureList;  // full paths, sorted by file name
    int16_t PictureIndex = 0;
    int32_t CurrentPage = 1;
    int32_t PageCount = 0;
    bool FolderListed = false;  // the pictures' folders have been listed
    // Whether the thumbnails of each page are made: pages 1..PageCount,
    // stored from index 0 and reached by page number through the two below.
    std::vector<bool> PagesMade;
    bool PageMade(int32_t page) const {
        return page >= 1 && static_cast<size_t>(page) <= PagesMade.size() && PagesMade[static_cast<size_t>(page - 1)];
    }
    // A page past the list is left alone.
    void MarkPage(int32_t page, bool made) {
        if (page >= 1 && static_cast<size_t>(page) <= PagesMade.size()) PagesMade[static_cast<size_t>(page - 1)] = made;
    }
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
