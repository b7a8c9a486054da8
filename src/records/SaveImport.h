// A game folder that could be written and no longer can (mounted read-only,
// its rights taken away) sends the player's files to the per-user folders.
// The saved games stay in the game folder, beside the configuration whose
// slot names the first per-user run takes over: that run brings them along
// too, so that the names, the slots and the game in progress stay together.
#pragma once

#include <string>
#include <vector>

namespace velmar {

class GameContext;

// At start, before the configuration is read: when the game plays per user
// from a game folder and the player has no configuration of their own yet,
// copies resume.sav and each puzzleNN.sav of the game folder that the
// per-user folder does not hold. Says with a notice what could not be
// copied. The game folder's files stay as they are.
void BringSavesFromGameFolder(GameContext& form);

// Where a slot's saved game is read from: the player's own file, else (per
// user) the game folder's, read in place; empty when neither exists.
std::string SavedSlotPath(const GameContext& form, int slot);

}  // namespace velmar
