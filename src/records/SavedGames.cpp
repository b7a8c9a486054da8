#include "menus/SavedGames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "display/ComponentStream.h"
#include "display/PictureLoader.h"
#include "display/Sprite.h"
#include "menus/GameInProgress.h"
#include "menus/PictureScan.h"
#include "menus/SaveImport.h"
#include "menus/SlotFile.h"
#include "play/BuildPuzzle.h"
#include "play/PlaySprites.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

std::string SlotPath(const GameContext& form, int32_t slot) { return form.shell.Paths.saves + SlotFileName(slot); }

bool Readable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && FileExistsReadable(path);
}

}  // namespace

std::vector<PieceSprite*> PlayPieces(GameContext& form) {
    std::vector<PieceSprite*> pieces;
    TSpriteEngine& engine = form.playEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* piece = dynamic_cast<PieceSprite*>(engine.Child(i))) pieces.push_back(piece);
    return pieces;
}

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

namespace {

// The file's bytes of each record replace those in memory; the rest (the
// upper bytes of the bottom knob's centre, its direction) stays as it was.
void MergeEdges(PuzzleState& puzzle, const SavedGame& game, int pictureWidth) {
    const int n = game.GridN();
    const int32_t cellWidth = pictureWidth / n;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            const EdgeRecord& saved = game.Edges[static_cast<size_t>((r - 1) * n + (c - 1))];
            EdgeRecord& cell = puzzle.Edges(r, c);
            cell.RightEdge = saved.RightEdge;
            const int32_t keptCentre = cell.BottomEdge.KnobCentre;
            cell.BottomEdge.KnobWidth = saved.BottomEdge.KnobWidth;
            cell.BottomEdge.KnobHeight = saved.BottomEdge.KnobHeight;
            cell.BottomEdge.NeckWidth = saved.BottomEdge.NeckWidth;
            cell.BottomEdge.KnobCentre = ResolveBottomKnobCentre(static_cast<uint8_t>(saved.BottomEdge.KnobCentre),
                                                                 keptCentre, cellWidth, saved.BottomEdge.NeckWidth);
        }
}

}  // namespace

void ForgetPlayInProgress(GameContext& form) {
    form.input.HoldingPiece = false;
    form.input.TargetSprite = nullptr;
    form.play.PuzzleComplete = false;
    form.play.FinishedTime = 0;
    form.play.CompletionCheckMs = 0;
    form.play.SnapMoved = false;
}

namespace {

void PlacePieces(GameContext& form, const SavedGame& game) {
    auto& topZ = form.puzzle.TopZ;
    topZ = 0;
    const std::vector<PieceSprite*> pieces = PlayPieces(form);
    const size_t count = std::min(pieces.size(), game.Pieces.size());
    for (size_t i = 0; i < count; ++i) {
        const SavedPiece& saved = game.Pieces[i];
        PieceSprite& piece = *pieces[i];
        topZ = std::max<int32_t>(topZ, saved.Z);
        piece.X = saved.X;
        piece.Y = saved.Y;
        piece.SetZ(saved.Z);
        piece.Rotation = 0;
        for (int k = 0; k < saved.Rotation; ++k) piece.Rotate(QuarterTurn::Right);
    }
}

void Load(GameContext& form, int32_t slot) {
    SavedGame game = DecodeSavedGame(ReadSlotFile(SavedSlotPath(form, slot)));
    // A game folder that was moved takes its pictures along: the saved path
    // is gone, a picture of the same name is where pictures are offered.
    game.PicturePath = FindSavedPicture(form, game.PicturePath);
    PictureData picture = CheckSavedPicture(game);
    const int pictureWidth = picture.width;

    form.settings.GridSizeCode = game.GridSizeCode;
    ChooseGamePicture(form, game.PicturePath, game.PictureIndex);
    form.play.PlayTimeMs = game.PlayTimeMs;
    MergeEdges(form.puzzle, game, pictureWidth);
    form.puzzle.JoinFlags = game.JoinFlags;
    ForgetPlayInProgress(form);
    form.menu.CheckedPicturePath = game.PicturePath;
    form.menu.CheckedPicture = std::move(picture);
    try {
        RebuildPuzzle(form);
    } catch (const PuzzleRefused& refused) {
        // The picture changed between the check and the rebuild: the old
        // puzzle is gone already, so the game is over rather than broken.
        form.play.GameInProgress = false;
        if (form.shell.CurrentScreen == Screen::Play) form.SetScreen(Screen::MainMenu);
        throw SlotFileError(refused.what());
    }
    PlacePieces(form, game);
    form.play.GameInProgress = true;
    // The loaded game becomes the one kept on leaving.
    KeepGameInProgress(form);
}

}  // namespace

bool CanSaveGame(const GameContext& form) {
    return form.play.GameInProgress && !form.play.PuzzleComplete && !AllJoined(form.puzzle);
}

bool SaveGame(GameContext& form, int32_t slot) {
    if (!CanSaveGame(form)) return false;
    try {
        // A slot keeps at most 255 bytes of the path: a longer one would name
        // another file, or none, when loaded.
        if (form.menu.GamePicturePath.size() > MaxSlotPicturePath)
            throw SlotFileError("The picture's path is too long to be saved in a slot");
        const SavedGame game = CaptureSavedGame(form);
        if (game.GridSizeCode < 1 || game.GridSizeCode > 6 || game.Pieces.size() != game.Edges.size())
            throw SlotFileError("The game could not be saved");
        WriteSlotFile(SlotPath(form, slot), EncodeSavedGame(game));
        // A slot that holds a game must not keep the name of an empty one, or
        // the load screen would never offer it (a quick save with F1, or OK on
        // the save screen without clicking a slot first).
        if (slot >= 1 && slot <= 8) {
            auto& records = form.records;
            const auto index = static_cast<size_t>(slot);
            const std::string saved = "Save " + std::to_string(slot);
            if (records.SlotNames[index] == "Empty Slot") records.SlotNames[index] = saved;
            // F1 while the save screen has this slot's name open: the name it
            // would give back on Back, or on a save that fails, is no longer
            // that of an empty slot.
            if (records.SlotNamesOnEntry[index] == "Empty Slot") records.SlotNamesOnEntry[index] = saved;
            if (records.SelectedSlot == slot && records.SlotNameBackup == "Empty Slot") records.SlotNameBackup = saved;
        }
        return true;
    } catch (const SlotFileError& error) {
        ShowNotice(form, error.what());
        return false;
    }
}

bool LoadGame(GameContext& form, int32_t slot) {
    try {
        Load(form, slot);
        return true;
    } catch (const SlotFileError& error) {
        ShowNotice(form, error.what());
        return false;
    }
}

}  // namespace velmar
