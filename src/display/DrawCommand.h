// One drawing call on the back buffer, kept until the frame is shown. A
// frame whose calls are the same as the last frame's, over sources that have
// not changed, draws the same picture: the back buffer already holds it.
#pragma once

#include <cstdint>
#include <string>

#include "core/Rect.h"

namespace velmar {

class Font;
class TDirectDrawSurface;

struct DrawCommand {
    enum class Kind : uint8_t { Fill, FillRect, Draw, DrawAlpha, Text };

    Kind kind = Kind::Fill;
    TRect dest;        // FillRect, DrawAlpha: the area; Draw, Text: left and top only
    TRect sourceRect;  // Draw, DrawAlpha
    const TDirectDrawSurface* source = nullptr;
    // The source's contents when the call was made: a changed source gets a
    // new stamp, so a call drawing it differs from the same call last frame.
    // 0 means unknown (a surface with no display): never the same.
    uint64_t sourceStamp = 0;
    uint16_t pixel = 0;        // Fill, FillRect: the colour; Draw, DrawAlpha: the source's colour key
    bool transparent = false;  // Draw, DrawAlpha
    int alpha = 255;           // DrawAlpha
    Font* font = nullptr;      // Text
    uint32_t inkColor = 0;     // Text: TColor of the letters
    uint32_t brushColor = 0;   // Text: TColor of the box behind them
    bool solidBrush = false;   // Text
    std::string text;          // Text

    bool operator==(const DrawCommand& other) const {
        if (kind != other.kind || !(dest == other.dest)) return false;
        switch (kind) {
        case Kind::Fill:
        case Kind::FillRect:
            return pixel == other.pixel;
        case Kind::Draw:
        case Kind::DrawAlpha:
            return source == other.source && sourceStamp != 0 && sourceStamp == other.sourceStamp &&
                   sourceRect == other.sourceRect && pixel == other.pixel && transparent == other.transparent &&
                   alpha == other.alpha;
        case Kind::Text:
            return font == other.font && inkColor == other.inkColor && solidBrush == other.solidBrush &&
                   (!solidBrush || brushColor == other.brushColor) && text == other.text;
        }
        return false;
    }
};

}  // namespace velmar
