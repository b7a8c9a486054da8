// Nothing the player did is lost: the game in progress is kept in resume.sav
// beside the saved games and brought back at the next start, and the
// settings, slot names and scores reach the disk as soon as they change.
//
// The game is kept on every leave (the exit screen, closing the window, the
// signals that end a session), after each join and every 30 s of play time in
// which something changed. It is ended when the puzzle is finished, when a
// new one is built, and replaced when a slot is loaded. The writes run on a
// thread of their own (BackgroundWriter) so that no frame waits for the disk.
#pragma once

#include <cstdint>

#include "ui/FrameDue.h"

namespace velmar {

class GameContext;

// The game in progress handed to the writer now (nothing without one).
void KeepGameInProgress(GameContext& form);
// No game is kept any more: the file goes.
void EndGameInProgress(GameContext& form);

// Called after every pass of the frame loop: hands over velmar.cfg and
// settings.ini when what the player confirmed of them changed
// (ConfirmedConfigBytes, KeepSettingsFile), the game after a join or 30 s of play with a
// change, and tells the player once when a file cannot be written.
void KeepWhatChanged(GameContext& form);
// When KeepWhatChanged next looks at the game over time: after so much play
// (never when it does not).
FrameDue KeepingNextDue(const GameContext& form);

// Leaving: the game in progress and the settings are written, and the call
// returns once they are on the disk.
void KeepEverythingOnLeave(GameContext& form);

// At start: a kept game that checks out (as a slot does, picture present)
// becomes the game in progress, shown with Save and Resume on the main menu.
// A damaged one, or one whose picture is gone, is renamed aside as
// resume.sav.damaged (.damaged.1 and on beside earlier ones) with a notice,
// and the game starts without it.
void BringBackGameInProgress(GameContext& form);

}  // namespace velmar
