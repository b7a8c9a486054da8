// A started game with every image and sound the menu screens draw and play,
// and small JPEG files for the picture browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestGame.h"

namespace velmar::testing {

// Every image the menu screens draw.
std::vector<std::string> MenuImageNames();
void WriteMenuArchives(const std::string& dir);
// A w x h JPEG of a flat colour (0x00RRGGBB).
void WriteJpeg(const std::string& path, int w, int h, uint32_t rgb = 0x3080C0);

// Runs one frame of the current screen's handler directly with dt milliseconds.
void RunFrame(TMainForm& form, int32_t dt);

}  // namespace velmar::testing
