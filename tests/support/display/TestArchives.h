// Archives of plain images and silent sounds written by the tests themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmar::testing {

// A RIFF WAVE file of silence, 16-bit mono.
std::vector<uint8_t> MakeSilentWave(int milliseconds = 50);

// Writes velmar.dxg holding one plain image per name (each width x height of
// a flat colour) and sounds.dxg holding one short sound per name.
void WriteArchives(const std::string& dir, const std::vector<std::string>& imageNames,
                   const std::vector<std::string>& soundNames, int width = 16, int height = 16);

}  // namespace velmar::testing
