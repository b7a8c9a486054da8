/*
 * Derives a puzzle's grid from a picture's size and grid size code, and tests whether the puzzle
 * is solved. SetGridValues checks neither its code nor the picture; those checks are in
 * PictureFitsGrid and CheckPictureFitsGrid. AllJoined reads only GridN and the join flags.
 */
#include "core/PuzzleState.h"

#include <stdexcept>
#include <string>

namespace velmar {

namespace {
bool ValidCode(int gridSizeCode) { return gridSizeCode >= 1 && gridSizeCode <= 6; }
}  // namespace

bool AllJoined(const PuzzleState& state) {
    const int n = state.GridN;
    if (n < 1 || n > MaxGridN) return false;
    // Only sides that have a neighbour are tested, so edge pieces need no outward flag and a 1x1
    // grid counts as solved.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const auto& f = state.JoinFlags[i][j];
            if ((j < n && !f.JoinedRight) || (j > 1 && !f.JoinedLeft) || (i < n && !f.JoinedBelow) ||
                (i > 1 && !f.JoinedAbove))
                return false;
        }
    return true;
}

bool PictureFitsGrid(int pictureWidth, int pictureHeight, int gridSizeCode) {
    if (!ValidCode(gridSizeCode)) return false;
    const int n = gridSizeCode + 2;
    // Cells are integer divisions: 150x200 at code 6 (8x8) gives 18x25 pixels, too narrow.
    return pictureWidth / n >= MinCellSide && pictureHeight / n >= MinCellSide;
}

void CheckPictureFitsGrid(int pictureWidth, int pictureHeight, int gridSizeCode) {
    if (!ValidCode(gridSizeCode)) throw std::runtime_error("Invalid grid size code " + std::to_string(gridSizeCode));
    if (!PictureFitsGrid(pictureWidth, pictureHeight, gridSizeCode)) {
        const std::string n = std::to_string(gridSizeCode + 2);
        throw std::runtime_error("Picture too small for a " + n + "x" + n + " puzzle (" + std::to_string(pictureWidth) +
                                 "x" + std::to_string(pictureHeight) + " pixels)");
    }
}

void SetGridValues(PuzzleState& state, int pictureWidth, int pictureHeight, int gridSizeCode) {
    state.GridN = static_cast<int16_t>(gridSizeCode + 2);
    state.CellWidth = pictureWidth / state.GridN;
    state.CellHeight = pictureHeight / state.GridN;
    state.MarginX = state.CellWidth / 3;
    state.MarginY = state.CellHeight / 3;
    // Code 1 (3x3) snaps within 9 pixels and code 6 within 4. A 640x480 picture at code 2 gives
    // 160x120 cells with 53x40 margins.
    state.SnapDistance = 10 - gridSizeCode;
}

}  // namespace velmar
