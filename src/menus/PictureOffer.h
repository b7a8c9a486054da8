// Opening a picture from outside the game: named on the command line or
// dropped on the window while a menu screen is shown. A picture whose
// header checks out is put among those offered and chosen on the new-game
// screen at once, and copied into the player's own pictures away from the
// frame loop; the copy takes its place in the list when it is made.
#pragma once

#include <string>
#include <vector>

namespace velmar {

class GameContext;

// Puts the path among the pictures offered (in file-name order) unless it
// is there already, and makes it the chosen picture, on its page. False when
// the list is full.
bool ChoosePicture(GameContext& form, const std::string& path);

// At start: offers every picture given whose header checks out (a notice
// for one that does not), chooses the first and shows the new-game screen,
// and starts their copies. One that cannot be copied is played from where
// it is, with a notice.
void OpenStartPictures(GameContext& form, const std::vector<std::string>& pictures);

// A file dropped on the window. On a menu screen a picture is opened as at
// start; a folder, a file that is not a picture, or a drop during play or
// name entry is ignored with a notice.
void OpenDroppedFile(GameContext& form, const std::string& path);

// Puts the copies finished since the last call in their files' places in
// the list (called every frame of the new-game screen); tells the player of
// a copy that could not be made. True while some are still being made.
bool CollectPictureCopies(GameContext& form);

// Pictures handed over by a later start of the game (app/OneGameLaunch.h),
// added to `waiting`. On a menu screen they open as dropped ones, the first
// chosen; elsewhere (play, the intro, name entry) they wait for the menus,
// and the player is told once that they came.
void OpenHandedPictures(GameContext& form, std::vector<std::string>& waiting, std::vector<std::string> arrived);

}  // namespace velmar
