// Typed text becomes the game's key presses the same way in the window and
// in the headless driver.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace velmar {

// One key press per character of UTF-8 text, as the game stores names:
// Latin-1 characters as single bytes; characters beyond Latin-1 and broken
// sequences are left out.
std::vector<PlatformEvent> TypedTextEvents(const std::string& utf8, ShiftState shift = {});

}  // namespace velmar
