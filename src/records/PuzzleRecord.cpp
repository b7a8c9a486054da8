#include "records/PuzzleRecord.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/FileUtil.h"
#include "display/PictureLoader.h"
#include "display/Sprite.h"
#include "play/BuildPuzzle.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "records/PictureScan.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

bool Readable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && FileExistsReadable(path);
}

}  // namespace

std::vector<PieceSprite*> PlayPieces(GameContext& form) { return Table(form).Pieces(); }

SavedGame CaptureSavedGame(GameContext& form) {
    SavedGame game;
    game.PicturePath = form.menu.GamePicturePath;
    const int n = form.puzzle.GridN;
    game.GridSizeCode = static_cast<uint8_t>(n - 2);
    game.PictureIndex = form.menu.GamePictureIndex;
    game.PlayTimeMs = form.play.PlayTimeMs;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) game.Edges.push_back(form.puzzle.Edges(r, c));
    game.JoinFlags = form.puzzle.JoinFlags;
    for (PieceSprite* piece : PlayPieces(form))
        game.Pieces.push_back({static_cast<int16_t>(static_cast<int32_t>(std::trunc(piece->X))),
                               static_cast<int16_t>(static_cast<int32_t>(std::trunc(piece->Y))),
                               static_cast<int16_t>(piece->Z()), piece->Rotation});
    return game;
}

namespace {

// Games saved before large pictures were fitted to the board (or turned
// upright) were cut from the picture as stored: their knobs belong to cells
// of that size, far longer than the margins of the cells they would now be
// drawn in, and their pieces lie where that picture's pieces lay. Every knob
// the game makes stays within its cell's margins.
bool KnobsFitCells(const SavedGame& game, int pictureWidth, int pictureHeight) {
    PuzzleState cells;
    SetGridValues(cells, pictureWidth, pictureHeight, game.GridSizeCode);
    for (const EdgeRecord& edge : game.Edges) {
        const EdgeShape& right = edge.RightEdge;
        if (right.KnobWidth > cells.MarginX || right.KnobCentre > cells.CellHeight) return false;
        if (edge.BottomEdge.KnobHeight > cells.MarginY) return false;
    }
    return true;
}

// Such a game is brought to the picture as it is now: its knobs and the
// places of its pieces shrink with it, joins and turns stay. (The bottom
// knob's centre keeps only its low byte in the file: it is placed on the
// new edge as for every load.)
void ShrinkToPicture(SavedGame& game, PictureSize stored, PictureSize now) {
    auto across = [&](int64_t v) { return static_cast<int32_t>(v * now.width / stored.width); };
    auto down = [&](int64_t v) { return static_cast<int32_t>(v * now.height / stored.height); };
    for (EdgeRecord& edge : game.Edges) {
        EdgeShape& right = edge.RightEdge;  // sticks out across, lies down the edge
        right.KnobWidth = across(right.KnobWidth);
        right.KnobHeight = down(right.KnobHeight);
        right.NeckWidth = down(right.NeckWidth);
        right.KnobCentre = down(right.KnobCentre);
        EdgeShape& bottom = edge.BottomEdge;  // sticks out down, lies across the edge
        bottom.KnobHeight = down(bottom.KnobHeight);
        bottom.KnobWidth = across(bottom.KnobWidth);
        bottom.NeckWidth = across(bottom.NeckWidth);
    }
    for (SavedPiece& piece : game.Pieces) {
        piece.X = static_cast<int16_t>(across(piece.X));
        piece.Y = static_cast<int16_t>(down(piece.Y));
    }
}

// Joined pieces lie exactly one cell apart (the join is made only then and
// they move together after). Their saved places say how large the cells of
// the saved game were: a picture that gives other cells is not the one the
// game was cut from (the photograph was replaced under the same name), and
// its pieces could never join to the end. Places are kept truncated to
// whole pixels, so one pixel either way is the same place; a game brought
// from the picture as stored was scaled, a few pixels more.
bool JoinsFitCells(const SavedGame& game, int pictureWidth, int pictureHeight, int slack) {
    PuzzleState cells;
    SetGridValues(cells, pictureWidth, pictureHeight, game.GridSizeCode);
    const int n = game.GridN();
    if (game.Pieces.size() != static_cast<size_t>(n * n)) return true;  // the slot reader refuses such files
    auto piece = [&](int r, int c) -> const SavedPiece& {
        return game.Pieces[static_cast<size_t>((r - 1) * n + (c - 1))];
    };
    auto near = [slack](int a, int b) { return std::abs(a - b) <= slack; };
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            const JoinFlagSet& flags = game.JoinFlags[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const SavedPiece& here = piece(r, c);
            if (flags.JoinedRight && c < n) {
                const SavedPiece& right = piece(r, c + 1);
                if (!near(right.X - here.X, cells.CellWidth) || !near(right.Y, here.Y)) return false;
            }
            if (flags.JoinedBelow && r < n) {
                const SavedPiece& below = piece(r + 1, c);
                if (!near(below.Y - here.Y, cells.CellHeight) || !near(below.X, here.X)) return false;
            }
        }
    return true;
}

}  // namespace

std::string FindSavedPicture(const GameContext& form, const std::string& path) {
    if (Readable(path)) return path;
    const std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty())
        for (const std::string& folder : PictureFolders(form)) {
            const std::string candidate = (std::filesystem::path(folder) / name).string();
            if (Readable(candidate)) return candidate;
        }
    throw SlotFileError("The picture of the saved game is missing");
}

PictureData CheckSavedPicture(SavedGame& game) {
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadPictureFile(game.PicturePath);  // checked by its size and header first
    } catch (const std::exception&) {
        throw SlotFileError("The picture of the saved game is missing");
    }
    PictureData picture;
    PictureSize stored;
    try {
        stored = ReadPictureHeader(bytes.data(), bytes.size()).stored;
        picture = DecodeFittedPicture(bytes.data(), bytes.size(), BoardPictureWidth, BoardPictureHeight);
    } catch (const PictureUnreadable&) {
        throw SlotFileError("The picture of the saved game cannot be read");
    }
    if (!PictureFitsGrid(picture.width, picture.height, game.GridSizeCode))
        throw SlotFileError("The picture of the saved game is too small for its puzzle");
    const PictureSize now{picture.width, picture.height};
    const bool shrunk = !(now == stored) && !KnobsFitCells(game, picture.width, picture.height);
    if (shrunk) ShrinkToPicture(game, stored, now);
    if (!JoinsFitCells(game, picture.width, picture.height, shrunk ? 3 : 1))
        throw SlotFileError("The picture of the saved game has changed since the game was saved");
    return picture;
}

void ForgetPlayInProgress(GameContext& form) {
    form.input.HoldingPiece = false;
    Table(form).SetTarget(nullptr);
    form.play.PuzzleComplete = false;
    form.play.FinishedTime = 0;
    form.play.CompletionCheckMs = 0;
    form.play.SnapMoved = false;
}

}  // namespace velmar
