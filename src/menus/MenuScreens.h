// The menu screens: each one's preparation (its own starting values) and its
// frame. The shell registers them in its screen table.
#pragma once

#include <cstdint>

#include "ui/GameContext.h"

namespace velmar {

FrameFn EnterMainMenu(GameContext& form);
FrameFn EnterNewGame(GameContext& form);
FrameFn EnterLoadGame(GameContext& form);
FrameFn EnterSaveGame(GameContext& form);
FrameFn EnterOptions(GameContext& form);
FrameFn EnterCredits(GameContext& form);
FrameFn EnterHighScores(GameContext& form);
// Scores the finished puzzle: a place in the table opens the name entry
// (NameEntryFrame), anything else goes on to the main menu.
FrameFn EnterFinishedScreen(GameContext& form);

// The drifting backdrop every menu screen draws, built once.
void PrepareMenuBackdrop(GameContext& form);

}  // namespace velmar
