#include "play/BuildPuzzle.h"

#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/PictureLoader.h"
#include "display/Sprite.h"
#include "display/Surface.h"
#include "play/PlayScreen.h"
#include "play/PlayTable.h"
#include "puzzle/PuzzleCutter.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

// The chosen picture, fitted to the board: the one its check decoded when
// there was a check, or read now. One that does not decode, or is too small
// to be cut, is refused.
PictureData LoadChosenPicture(GameContext& form) {
    auto& menu = form.menu;
    const auto& list = menu.PictureList;
    const int index = menu.PictureIndex;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw PuzzleRefused("No picture is chosen for the puzzle");
    const std::string& path = list[static_cast<size_t>(index)];
    PictureData picture;
    if (!menu.CheckedPicture.Empty() && menu.CheckedPicturePath == path) {
        picture = std::move(menu.CheckedPicture);
    } else {
        try {
            picture = LoadBoardPicture(path);
        } catch (const PictureUnreadable&) {
            throw PuzzleRefused("The picture " + path + " cannot be read");
        }
    }
    menu.CheckedPicture = PictureData{};
    menu.CheckedPicturePath.clear();
    if (!PictureFitsGrid(picture.width, picture.height, form.settings.GridSizeCode))
        throw PuzzleRefused("The picture " + path + " is too small for this puzzle");
    return picture;
}

TPictureCollectionItem& AddPieceImage(TPictureCollection& images, Bitmap&& bitmap) {
    auto& item = images.Add();
    item.SetPicture(bitmap.TakePicture());
    return item;
}

// An image made whole away from the image list: its picture and the surface
// converted from it, ready to be handed to an item.
struct MadeImage {
    PictureData picture;
    std::unique_ptr<TDirectDrawSurface> surface;
};

MadeImage MakeImage(Bitmap&& bitmap, TDXDraw* owner) {
    MadeImage made;
    made.picture = bitmap.TakePicture();
    made.surface = std::make_unique<TDirectDrawSurface>(owner);
    made.surface->LoadFromPicture(made.picture);
    return made;
}

struct FramedAndPreview {
    MadeImage framed;
    MadeImage preview;
};

// Makes the framed picture and the preview on a second thread, or on the
// calling thread when it asks for them if no thread can be started. The
// future waits for the thread when dropped, so the cutter must outlive it.
std::future<FramedAndPreview> StartFramedAndPreview(const PuzzleCutter& cutter, TDXDraw* owner) {
    auto work = [&cutter, owner] {
        FramedAndPreview made;
        made.framed = MakeImage(cutter.FramedPicture(), owner);
        made.preview = MakeImage(cutter.Preview(), owner);
        return made;
    };
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

void PlaceMadeImage(TPictureCollectionItem& item, MadeImage&& made) {
    item.SetPicture(std::move(made.picture));
    item.Restore(std::move(made.surface));
}

// The background, preview and cursor sprites, then every piece in row order
// with its image. The preview's item may still be empty: its size is known.
template <typename PlacePiece>
void AddSpritesAndPieces(GameContext& form, PuzzleCutter& cutter, TPictureCollectionItem& preview,
                         PreviewSize previewSize, PlacePiece& placePiece) {
    TSpriteEngine& engine = form.playEngine->Engine();
    TPictureCollection& images = form.pieceImages->Items();
    const PlayContext context = MakePlayContext(form);
    auto* background = new TBackgroundSprite(&engine);
    background->SetMapSize(1, 1);
    background->Wrap = true;
    background->Picture = &form.artImages->Items().Find("t" + std::to_string(cutter.DrawBackgroundTile()));
    background->SetZ(-2);

    // The preview inside its one-pixel frame.
    auto* thumbnail = new PlayImageSprite(&engine, context);
    thumbnail->Picture = &preview;
    thumbnail->X = 3;
    thumbnail->Y = 3;
    thumbnail->Width = previewSize.width + 2;
    thumbnail->Height = previewSize.height + 2;
    thumbnail->SetZ(-1);
    Table(form).SetPreview(*thumbnail);

    auto* cursor = new PointerSprite(&engine, context);
    cursor->Picture = &form.artImages->Items().Find("mousep");
    cursor->X = 300;
    cursor->Y = 300;
    cursor->SetZ(-1);

    cutter.PrepareGrid();
    PieceCut cut;
    while (cutter.NextPiece(cut)) {
        auto& item = AddPieceImage(images, std::move(cut.image));
        item.SetTransparentColor(TransparentColour);
        item.Restore();
        auto* piece = new PieceSprite(&engine, context);
        piece->Picture = &item;
        piece->Width = item.Width();
        piece->Height = item.Height();
        piece->Row = cut.row;
        piece->Column = cut.column;
        placePiece(*piece, cut);
    }
    cutter.Finish();
}

// Steps shared by the build and the rebuild: the framed picture, the preview,
// the background, preview and cursor sprites, then every piece in row order.
//
// The framed picture and the preview draw nothing from the random sequence
// and only read the picture, so a second thread makes them (and their
// surfaces) while this one cuts the pieces. Their items are added first as
// always and filled once that thread is done, so the items, the sprites and
// the random draws come out in the same order as when made one after another.
template <typename PlacePiece>
void CutIntoSprites(GameContext& form, CutMode mode, PlacePiece placePiece) {
    PictureData picture = LoadChosenPicture(form);
    // The decoder has already cleared the unused byte.
    PuzzleCutter cutter(std::move(picture), form.settings.GridSizeCode, form.settings.RotatePieces, mode, form.puzzle,
                        form.random, UnusedByte::Clear);
    TPictureCollection& images = form.pieceImages->Items();
    images.Clear();
    Table(form).SetImages(nullptr, nullptr);
    const PreviewSize previewSize = PreviewSizeFor(cutter.PictureWidth(), cutter.PictureHeight());
    // Declared after the cutter: should a piece fail, the future waits for
    // the thread before the picture it reads goes away.
    std::future<FramedAndPreview> sideImages = StartFramedAndPreview(cutter, images.DXDraw());
    auto& framed = images.Add();
    auto& preview = images.Add();
    preview.SetTransparent(false);
    Table(form).SetImages(&framed, &preview);

    TSpriteEngine& engine = form.playEngine->Engine();
    try {
        AddSpritesAndPieces(form, cutter, preview, previewSize, placePiece);
        // Rethrows whatever stopped the other thread.
        FramedAndPreview made = sideImages.get();
        PlaceMadeImage(framed, std::move(made.framed));
        PlaceMadeImage(preview, std::move(made.preview));
    } catch (...) {
        // No sprite may go on showing an image left half made.
        engine.FreeChildren();
        throw;
    }
    engine.X = 0;
    engine.Y = 0;
}

}  // namespace

void BuildPuzzle(GameContext& form) {
    try {
        CutIntoSprites(form, CutMode::Build, [](PieceSprite& piece, const PieceCut& cut) {
            piece.X = cut.x;
            piece.Y = cut.y;
            piece.SetZ(cut.z);
            piece.Rotation = 0;
            for (int k = 0; k < cut.quarterTurns; ++k) piece.Rotate(QuarterTurn::Right);
        });
    } catch (const PuzzleRefused&) {
        form.playEngine->Engine().FreeChildren();
        throw;
    }
}

namespace {

void RecutPuzzle(GameContext& form, CutMode mode) {
    form.puzzle.TopZ = 0;
    form.playEngine->Engine().FreeChildren();
    try {
        CutIntoSprites(form, mode, [](PieceSprite&, const PieceCut&) {});
    } catch (const PuzzleRefused&) {
        form.playEngine->Engine().FreeChildren();
        throw;
    }
}

}  // namespace

void RebuildPuzzle(GameContext& form) { RecutPuzzle(form, CutMode::Rebuild); }

void ResumePuzzle(GameContext& form) { RecutPuzzle(form, CutMode::Resume); }

}  // namespace velmar
