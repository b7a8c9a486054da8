// The menu screens: each one's preparation (its own starting values) and its
// frame. The shell registers them in its screen table.
#pragma once

#include <cstdint>

#include "ui/FrameDue.h"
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

// The sub-menus' answers to the loop once their frame has run: at the
// drift's pace once their buttons have slid in and nothing else moves or is
// coming (no click, no page turn, no "game saved", no thumbnails or copies
// still being made); otherwise at once.
FrameDue NewGameNextDue(const GameContext& form);
FrameDue LoadGameNextDue(const GameContext& form);
FrameDue SaveGameNextDue(const GameContext& form);
FrameDue OptionsNextDue(const GameContext& form);
FrameDue HighScoresNextDue(const GameContext& form);

// The drifting backdrop every menu screen draws, built once.
void PrepareMenuBackdrop(GameContext& form);

}  // namespace velmar
