// The driver's "solve" step: assembles the current puzzle the way a player
// does, with pointer moves, clicks and the turning keys.
#pragma once

namespace velmar {

class ScriptRunner;

void RegisterPlaySteps(ScriptRunner& runner);

}  // namespace velmar
