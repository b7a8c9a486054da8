// Scoring a finished puzzle and keeping the table of the eight best.
#pragma once

#include <cstdint>
#include <string>

#include "core/RecordsState.h"

namespace velmar {

constexpr int RankedHighScores = 8;

// (pieces / seconds) * 1500 * (pieces / 32 + 1), truncated, low 16 bits.
// A time of 0 counts as 1 ms: the formula divides by it.
uint16_t ComputeScore(uint8_t pieces, uint32_t timeMs);

// The rank (1..8) a new score takes, below any equal score; 0 when it does
// not beat the eighth.
int HighScoreRank(const RecordsState& records, uint16_t score);

// Moves entries rank..7 one place down (entry 8 is lost) and stores the entry
// at rank. Entries 9 and 10 are never touched.
void InsertHighScore(RecordsState& records, const HighScoreEntry& entry, int rank);

// Minutes and seconds of a playing time: 125000 ms gives "2:05".
std::string FormatPlayTime(uint32_t timeMs);

// The picture's file name without its folder and its extension, cut to 255
// characters first: ".../Images/Sunset.jpg" gives "Sunset", and so do
// "Sunset.jpeg" and the name with any picture format's ending; a name with
// none loses its last four characters.
std::string PictureNameFromPath(const std::string& path);

}  // namespace velmar
