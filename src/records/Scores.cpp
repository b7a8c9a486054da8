#include "records/Scores.h"

#include <cctype>
#include <cmath>

#include "display/PictureFormats.h"

namespace velmar {

// Extended precision, in exactly this order: the scores in every table were
// computed so, and some land a hair below a whole number that a double would
// round up to (4x4 in 125 s scores 287, not 288).
uint16_t ComputeScore(uint8_t pieces, uint32_t timeMs) {
    const long double seconds = static_cast<long double>(timeMs == 0 ? 1 : timeMs) / 1000.0L;
    const long double p = pieces;
    const long double score = (p / seconds) * 1500.0L * (p / 32.0L + 1.0L);
    return static_cast<uint16_t>(static_cast<uint64_t>(std::trunc(score)) & 0xFFFF);
}

int HighScoreRank(const RecordsState& records, uint16_t score) {
    if (score <= records.HighScores[RankedHighScores].Score) return 0;
    for (int i = 1; i <= RankedHighScores; ++i)
        if (records.HighScores[static_cast<size_t>(i)].Score < score) return i;
    return 0;
}

void InsertHighScore(RecordsState& records, const HighScoreEntry& entry, int rank) {
    if (rank < 1 || rank > RankedHighScores) return;
    const HighScoreEntry copy = entry;
    auto& table = records.HighScores;
    for (int i = RankedHighScores - 1; i >= rank; --i)
        table[static_cast<size_t>(i) + 1] = table[static_cast<size_t>(i)];
    table[static_cast<size_t>(rank)] = copy;
}

std::string FormatPlayTime(uint32_t timeMs) {
    const uint32_t s = timeMs / 1000;
    const uint32_t sec = s % 60;
    return std::to_string(s / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

std::string PictureNameFromPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 255) name.resize(255);
    // A name of no known format loses four characters, as a ".jpg" would.
    const size_t known = PictureExtension(name).size();
    const size_t extension = known > 0 ? known : 4;
    name.resize(name.size() > extension ? name.size() - extension : 0);
    return name;
}

}  // namespace velmar
