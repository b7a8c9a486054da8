// Saved games: one file per slot, puzzle01.sav to puzzle08.sav.
#pragma once

#include <cstdint>

#include "records/SlotFile.h"

namespace velmar {

class GameContext;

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

}  // namespace velmar
