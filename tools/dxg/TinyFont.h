// A 5x7 bitmap font for labelling the contact sheet (no font files needed).
#pragma once

#include <cstdint>
#include <string>

#include "core/Picture.h"

namespace velmar::dxg {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Draws text with its top-left corner at (x, y), clipped to the picture.
// Letters are shown in capitals; characters without a glyph show as a box.
void DrawTinyText(PictureData& picture, int x, int y, const std::string& text, uint32_t rgb);

}  // namespace velmar::dxg
