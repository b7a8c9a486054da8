// The bytes of a saved-game file puzzle<NN>.sav, apart from the game objects:
// what a slot holds, how it is written and how it is read back and checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/PuzzleState.h"

namespace velmar {

// A slot file that cannot be used: missing, cut short, too long or holding
// values no puzzle can have. The message is the short notice the player sees.
class SlotFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SavedPiece {
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Z = 0;
    uint8_t Rotation = 0;  // clockwise quarter turns
};

// Everything one slot file holds, field for field.
struct SavedGame {
    std::string PicturePath;  // at most 255 characters
    uint8_t GridSizeCode = 1;
    int16_t PictureIndex = 0;
    uint32_t PlayTimeMs = 0;
    // GridN x GridN cells, row by row. The file keeps only the low byte of
    // BottomEdge.KnobCentre and nothing of BottomEdge.Outward: a decoded game
    // holds that byte (0..255) and 0 there.
    std::vector<EdgeRecord> Edges;
    JoinTable JoinFlags{};
    std::vector<SavedPiece> Pieces;  // in the play engine's creation order

    int GridN() const { return GridSizeCode + 2; }
};

constexpr std::array<char, 4> SlotFileMagic{'V', 'L', 'S', 'V'};
constexpr size_t EdgeCellBytes = 33;
constexpr size_t JoinTableBytes = 400;
constexpr size_t PieceEntryBytes = 7;

// Length of a slot file for a picture path of pathLength characters.
size_t SlotFileSize(size_t pathLength, int gridN);

// "puzzle01.sav" .. "puzzle08.sav".
std::string SlotFileName(int slot);

std::vector<uint8_t> EncodeSavedGame(const SavedGame& game);
// Reads and checks a slot file. Throws SlotFileError when it is short, or
// holds a grid-size code outside 1..6, a negative picture index or a turn
// count above 3. Bytes after the last piece are left alone: the file of the
// game in progress is a slot file followed by a block of its own.
SavedGame DecodeSavedGame(std::span<const uint8_t> bytes);

// No slot file or file of the game in progress comes near this (a few
// kilobytes; under 100 KB with the longest picture path).
constexpr size_t MaxSlotFileBytes = size_t{1} << 20;
// The whole file, or SlotFileError with the notice when it cannot be read
// (or is larger than MaxSlotFileBytes).
std::vector<uint8_t> ReadSlotFile(const std::string& path);
// Writes a temporary file beside path and renames it over path, so an old
// save survives a failed write. Throws SlotFileError on failure.
void WriteSlotFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The centre of a bottom knob from the byte a slot file keeps and the value
// left in memory. When that combination lies outside the edge (the neck
// would leave the cell), the nearest value to the start of the edge with the
// same low byte that fits is taken instead, and when none fits, the point
// two thirds along the edge, as a fresh build does.
int32_t ResolveBottomKnobCentre(uint8_t lowByte, int32_t inMemory, int32_t cellWidth, int32_t neckWidth);

}  // namespace velmar
