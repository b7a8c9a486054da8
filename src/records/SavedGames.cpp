#include "records/SavedGames.h"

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
#include "play/BuildPuzzle.h"
#include "play/PlaySprites.h"
#include "records/GameInProgress.h"
#include "records/PictureScan.h"
#include "records/PuzzleRecord.h"
#include "records/SaveImport.h"
#include "records/SlotFile.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

std::string SlotPath(const GameContext& form, int32_t slot) { return form.shell.Paths.saves + SlotFileName(slot); }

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
