// The program-wide state as JSON, under the game's own names: what replays
// and end-to-end tests compare.
#pragma once

#include "drive/Json.h"

namespace velmar {

class TMainForm;

JsonValue DumpState(TMainForm& form);

}  // namespace velmar
