// The puzzle-wide values that construction sets and play reads until the next
// build: the grid, the knob shape of every inner edge, the joins and the
// highest Z given to a piece. Held in the game state (GameState::puzzle).
#pragma once

#include <array>
#include <cstdint>

namespace velmar {

// Colours as the game names them (0x00BBGGRR) and as bitmap pixels (0x00RRGGBB).
constexpr uint32_t OutlineColour = 3174;          // red 102, green 12, blue 0
constexpr uint32_t TransparentColour = 16776960;  // red 0, green 255, blue 255
constexpr uint32_t FrameColour = 9553919;         // red 255, green 199, blue 145
constexpr uint32_t OutlineRgb = 0x660C00;
constexpr uint32_t TransparentRgb = 0x00FFFF;
constexpr uint32_t FrameRgb = 0xFFC791;

// One knob: an ellipse on one side of an edge line, joined to it by a neck.
struct EdgeShape {
    int32_t KnobWidth = 0;
    int32_t KnobHeight = 0;
    int32_t NeckWidth = 0;
    int32_t KnobCentre = 0;  // along the edge, from the cell's top or left side
    uint8_t Outward = 0;     // 1: right of a vertical edge, below a horizontal one
};

// The edges a piece shares with its right neighbour and the piece below.
struct EdgeRecord {
    EdgeShape RightEdge;
    EdgeShape BottomEdge;
};

struct JoinFlagSet {
    uint8_t JoinedRight = 0;
    uint8_t JoinedLeft = 0;
    uint8_t JoinedAbove = 0;
    uint8_t JoinedBelow = 0;
};

// The join flags of a whole grid, indexed [Row][Column] directly, 0..9.
using JoinTable = std::array<std::array<JoinFlagSet, 10>, 10>;

constexpr int MaxGridN = 8;

struct PuzzleState {
    int16_t GridN = 0;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    int32_t MarginX = 0;
    int32_t MarginY = 0;
    int32_t SnapDistance = 0;
    int32_t TopZ = 0;
    // Rows and columns 1..8, stored from index 0.
    std::array<std::array<EdgeRecord, MaxGridN>, MaxGridN> EdgeGrid{};
    // Indexed [Row][Column] directly, 0..9.
    std::array<std::array<JoinFlagSet, 10>, 10> JoinFlags{};
    // How the puzzle was drawn, beyond its knobs, so that a game in progress
    // comes back looking exactly as it was: the background tile (1..4) and the
    // inset of each piece's neck lines, rows and columns 1..8 from index 0.
    int32_t BackgroundTile = 1;
    std::array<std::array<uint8_t, MaxGridN>, MaxGridN> PieceInsets{};

    EdgeRecord& Edges(int row, int column) { return EdgeGrid[row - 1][column - 1]; }
    const EdgeRecord& Edges(int row, int column) const { return EdgeGrid[row - 1][column - 1]; }
    void ClearJoinFlags() { JoinFlags = {}; }
};

// Every piece of the GridN x GridN puzzle is joined to each of its
// neighbours in the solved picture: the puzzle is solved.
bool AllJoined(const PuzzleState& state);

// The smallest cell a picture may give: below it knobs shrink to nothing.
constexpr int MinCellSide = 24;

// Whether a PW x PH picture can be cut at this grid size code (1..6).
bool PictureFitsGrid(int pictureWidth, int pictureHeight, int gridSizeCode);
// Throws std::runtime_error with a message for the player when it cannot.
void CheckPictureFitsGrid(int pictureWidth, int pictureHeight, int gridSizeCode);

// GridN, CellWidth, CellHeight, MarginX, MarginY and SnapDistance for a
// PW x PH picture; the rest of the state is left alone.
void SetGridValues(PuzzleState& state, int pictureWidth, int pictureHeight, int gridSizeCode);

// Size of every piece bitmap: the cell with a margin on each side.
inline int PieceBitmapWidth(const PuzzleState& s) { return s.CellWidth + 2 * s.MarginX; }
inline int PieceBitmapHeight(const PuzzleState& s) { return s.CellHeight + 2 * s.MarginY; }

// The starting inset of the neck lines for a grid size code.
inline int StartingInset(int gridSizeCode) { return (9 - gridSizeCode) / 3; }

}  // namespace velmar
