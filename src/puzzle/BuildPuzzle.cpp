/*
 * Loads the chosen picture, cuts it with a PuzzleCutter and turns each result into an item of the
 * piece image collection and a sprite of the play engine. BuildPuzzle and RebuildPuzzle share
 * CutIntoSprites and differ only in the cut mode and in the callback that places each piece. The
 * collection is cleared before anything is added, so item 0 is the framed picture and item 1 the
 * preview. On a refusal the engine's children are freed before the exception goes on.
 */
#include "puzzle/BuildPuzzle.h"

#include <cstdio>

#include "app/MainForm.h"
#include "app/Screens.h"
#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"
#include "display/Sprite.h"
#include "play/PlayScreen.h"
#include "puzzle/PuzzleCutter.h"

namespace velmar {

namespace {

// The chosen picture, decoded. A file that cannot be opened is an error of
// the game's folder and is not caught here; one that does not decode, or is
// too small to be cut, is refused.
PictureData LoadChosenPicture(TMainForm& form) {
    const auto& list = form.menu.PictureList;
    const int index = form.menu.PictureIndex;
    // A negative index, one past the end and an empty list are all refused here, before any file
    // is read.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw PuzzleRefused("No picture is chosen for the puzzle");
    const std::vector<uint8_t> bytes = ReadWholeFile(list[static_cast<size_t>(index)]);
    PictureData picture;
    try {
        picture = DecodeJpeg(bytes.data(), bytes.size());
    } catch (const std::runtime_error&) {
        throw PuzzleRefused("The picture " + list[static_cast<size_t>(index)] + " cannot be read");
    }
    // Checked before the cutter is made, so a picture too small for the grid comes out as
    // PuzzleRefused naming the file.
    if (!PictureFitsGrid(picture.width, picture.height, form.settings.GridSizeCode))
        throw PuzzleRefused("The picture " + list[static_cast<size_t>(index)] + " is too small for this puzzle");
    return picture;
}

// The bitmap is emptied into the new item; the item comes back so the caller can set transparency
// and restore it.
TPictureCollectionItem& AddPieceImage(TPictureCollection& images, Bitmap&& bitmap) {
    auto& item = images.Add();
    item.SetPicture(bitmap.TakePicture());
    return item;
}

// Steps shared by the build and the rebuild: the framed picture, the preview,
// the background, preview and cursor sprites, then every piece in row order.
template <typename PlacePiece>
void CutIntoSprites(TMainForm& form, CutMode mode, PlacePiece placePiece) {
    // The picture is loaded before the collection is cleared, so a refusal leaves the existing
    // images in place.
    PictureData picture = LoadChosenPicture(form);
    PuzzleCutter cutter(std::move(picture), form.settings.GridSizeCode, form.settings.RotatePieces, mode,
                        form.puzzle, form.random);
    TPictureCollection& images = form.imgpiese->Items();
    images.Clear();
    AddPieceImage(images, cutter.FramedPicture()).Restore();
    auto& preview = AddPieceImage(images, cutter.Preview());
    preview.SetTransparent(false);
    preview.Restore();

    TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    const PlayContext context = MakePlayContext(form);
    auto* background = new TBackgroundSprite(&engine);
    background->SetMapSize(1, 1);
    background->Wrap = true;
    // The cutter's tile digit picks the image, e.g. 3 gives "t3"; Z -2 keeps it behind the
    // thumbnail and cursor at -1.
    background->Picture = &form.imglist->Items().Find("t" + std::to_string(cutter.DrawBackgroundTile()));
    background->SetZ(-2);

    auto* thumbnail = new TImageP(&engine, context);
    thumbnail->Picture = &preview;
    thumbnail->X = 3;
    thumbnail->Y = 3;
    thumbnail->Width = preview.Width();
    thumbnail->Height = preview.Height();
    thumbnail->SetZ(-1);

    auto* cursor = new TMouseP(&engine, context);
    cursor->Picture = &form.imglist->Items().Find("mousep");
    cursor->X = 300;
    cursor->Y = 300;
    cursor->SetZ(-1);

    // Must follow DrawBackgroundTile, as the cutter's stages require.
    cutter.PrepareGrid();
    PieceCut cut;
    // The same cut is reused each pass; NextPiece sets every field of it.
    while (cutter.NextPiece(cut)) {
        auto& item = AddPieceImage(images, std::move(cut.image));
        item.SetTransparentColor(TransparentColour);
        item.Restore();
        auto* piece = new TPieceP(&engine, context);
        piece->Picture = &item;
        piece->Width = item.Width();
        piece->Height = item.Height();
        piece->Row = cut.row;
        piece->Column = cut.column;
        // Runs after Picture, size, row and column are set, so the callback only places the piece.
        placePiece(*piece, cut);
    }
    cutter.Finish();
    engine.X = 0;
    engine.Y = 0;
}

}  // namespace

void BuildPuzzle(TMainForm& form) {
    try {
        // Rotation is reset and then turned right once per quarter turn, e.g. 3 gives three right
        // turns.
        CutIntoSprites(form, CutMode::Build, [](TPieceP& piece, const PieceCut& cut) {
            piece.X = cut.x;
            piece.Y = cut.y;
            piece.SetZ(cut.z);
            piece.Rotation = 0;
            for (int k = 0; k < cut.quarterTurns; ++k) piece.Rotate(RotateRight);
        });
    } catch (const PuzzleRefused&) {
        // Frees whatever sprites were already made, so no half-built engine stays behind.
        form.DXSpriteEngine->Engine().FreeChildren();
        throw;
    }
}

void RebuildPuzzle(TMainForm& form) {
    // TopZ and the engine are both reset before cutting, as pieces are made afresh at (0, 0).
    form.puzzle.TopZ = 0;
    form.DXSpriteEngine->Engine().FreeChildren();
    try {
        CutIntoSprites(form, CutMode::Rebuild, [](TPieceP&, const PieceCut&) {});
    } catch (const PuzzleRefused&) {
        form.DXSpriteEngine->Engine().FreeChildren();
        throw;
    }
}

}  // namespace velmar
