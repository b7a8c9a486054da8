// Text through SDL_ttf, shared by both platforms: the game asks for "Arial",
// which is drawn with the metric-compatible Liberation Sans at 96 DPI.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/SystemFonts.h"

namespace velmar {

// Keeps the font renderer initialised for as long as it lives (the library
// counts its users, so several owners are fine).
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
};

// The font file for a face name and style: looked for in fontsDir first (a
// game folder's own copy), then on the system through fontconfig, then in the
// system's Liberation folder, then the system's nearest substitute. Unknown
// faces fall back to Liberation Sans.
std::string FontFileFor(const std::string& fontsDir, const std::string& face, bool bold, SystemFonts& system);

// The face for characters the game's face lacks: in fontsDir first, then the
// system's; empty when there is none.
std::string FallbackFontFile(const std::string& fontsDir, SystemFonts& system);

// Opens the face at `points` (96 DPI), with the fallback face beside it. Text
// is given as stored: UTF-8 is shown as UTF-8, anything else as Latin-1.
// Throws "Cannot open file %s" when the game's font file is missing or
// unreadable.
std::unique_ptr<Font> OpenTtfFont(const std::string& fontsDir, const std::string& face, int points, bool bold,
                                  SystemFonts& system);

}  // namespace velmar
