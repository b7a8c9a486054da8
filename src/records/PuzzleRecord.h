// The puzzle in progress as the game's records hold it: what saving and
// loading a slot (SavedGames) and keeping and bringing back the game in
// progress (GameInProgress) share. Neither of those calls the other through
// here: a loaded slot replaces the kept game, never the other way round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "records/SlotFile.h"

namespace velmar {

class GameContext;
class PieceSprite;

// The longest picture path a slot file can hold.
constexpr size_t MaxSlotPicturePath = 255;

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
