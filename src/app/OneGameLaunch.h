// How a start of the game meets a copy already running on the same files
// (core/OneGame.h): the first copy plays and holds the locks; a later one
// hands its pictures to it and leaves, or, with none, says that the game is
// already running. A copy that finds the first gone while it waits plays
// itself, its pictures included.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/GamePaths.h"
#include "core/OneGame.h"

namespace velmar {

// Exit status of a start that found the game already running.
constexpr int AlreadyRunningExitStatus = 3;

struct GameClaim {
    enum class Outcome {
        Play,            // this copy plays (it holds the locks it could take)
        HandedOver,      // the running copy has the pictures (or will, at its next look)
        AlreadyRunning,  // another copy plays on these files; nothing was given to it
    };
    Outcome outcome = Outcome::Play;
    std::vector<FolderLock> locks;
    std::string message;  // for the player, when the outcome is not Play
};

// The folders locked: where the configuration and the saved games are
// written (one folder when they are the same). Pictures are handed over
// through the configuration's folder. `wait` bounds how long a hand-over
// waits for the running copy to take the pictures.
GameClaim ClaimGameFiles(const GamePaths& paths, const std::vector<std::string>& pictures,
                         std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace velmar
