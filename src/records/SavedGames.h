// Saved games: one file per slot, puzzle01.sav to puzzle08.sav.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "menus/SlotFile.h"

namespace velmar {

class GameContext;
class PieceSprite;

// The longest picture path a slot file can hold.
constexpr size_t MaxSlotPicturePath = 255;

// Writes the puzzle in progress into the slot's file. Without a puzzle in
// progress (or once it is solved) there is nothing to save and nothing is
// written. A file that cannot be written is reported with a notice and the
// old file, if any, stays. True when the file was written.
bool SaveGame(GameContext& form, int32_t slot);
// A puzzle is in progress and not yet solved: there is a game to save. A
// solved puzzle is never saved, so it can never be loaded and scored again.
bool CanSaveGame(const GameContext& form);

// Reads and checks the whole slot file and the picture it names, then
// rebuilds the puzzle, puts every piece back and marks the game in progress.
// A missing or damaged file, or a picture that cannot be used, only shows a
// notice: the game in progress, the screen and every file stay as they were.
// True when the saved game was loaded.
bool LoadGame(GameContext& form, int32_t slot);

// What loading a slot and bringing back the game in progress share.

// The play engine's pieces in creation order.
std::vector<PieceSprite*> PlayPieces(GameContext& form);
// The puzzle in progress as a slot file holds it.
SavedGame CaptureSavedGame(GameContext& form);
// The saved path when it names a readable file; otherwise a file of the
// same name in one of the folders pictures are offered from (the game's
// folder was moved or renamed). SlotFileError when there is none.
std::string FindSavedPicture(const GameContext& form, const std::string& path);
// Decodes the saved picture, fitted to the board as when the game was built,
// before anything changes, so that a picture that went missing or cannot be
// cut is refused while the old game still stands; the rebuild takes it (as
// CheckedPicture). A game saved from the picture as stored, before it was
// fitted, is brought to the fitted picture. A picture whose cells are not
// those the saved joins were made in (the photograph was replaced by another
// under the same name) is refused: its game could not be finished.
PictureData CheckSavedPicture(SavedGame& game);
// Nothing of the old puzzle may reach into the new one: no carried piece,
// no target, no completion or finish under way. Holding the finished
// picture (P) is the player's setting and stays.
void ForgetPlayInProgress(GameContext& form);

}  // namespace velmar
