// Faces installed on the system, found through fontconfig: an installed game
// carries no font files of its own.
#pragma once

#include <string>

namespace velmar {

// The file of `family` in the regular or bold style. With exactFamily, empty
// unless that family itself is installed; without, the system's best
// substitute (empty only when fontconfig finds no font at all).
std::string SystemFontFile(const std::string& family, bool bold, bool exactFamily = true);

}  // namespace velmar
