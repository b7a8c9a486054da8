#include "play/BuildPuzzle.h"

#include <cstdio>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/PictureLoader.h"
#include "display/Sprite.h"
#include "display/Surface.h"
#include "play/PlayScreen.h"
#include "play/PlayTable.h"
#include "puzzle/BitmapRotation.h"
#include "puzzle/PuzzleCutter.h"
#include "puzzle/SharpPieces.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

// The path of the chosen picture; refused when none is chosen.
const std::string& ChosenPicturePath(const GameContext& form) {
    const auto& list = form.menu.PictureList;
    const int index = form.menu.PictureIndex;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw PuzzleRefused("No picture is chosen for the puzzle");
    return list[static_cast<size_t>(index)];
}

// The chosen picture, fitted to the board: the one its check decoded when
// there was a check, or read now. One that does not decode, or is too small
// to be cut, is refused.
PictureData LoadChosenPicture(GameContext& form, const std::string& path) {
    auto& menu = form.menu;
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

// Starts a task on a second thread, or on the calling thread when it asks
// for the result if no thread can be started.
template <typename Work>
auto StartBeside(Work work) {
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

// Makes the framed picture and the preview on a second thread, or on the
// calling thread when it asks for them if no thread can be started. The
// future waits for the thread when dropped, so the cutter must outlive it.
std::future<FramedAndPreview> StartFramedAndPreview(const PuzzleCutter& cutter, TDXDraw* owner) {
    return StartBeside([&cutter, owner] {
        FramedAndPreview made;
        made.framed = MakeImage(cutter.FramedPicture(), owner);
        made.preview = MakeImage(cutter.Preview(), owner);
        return made;
    });
}

// The sharp look's picture: the chosen file decoded again at the render
// scale times the board picture's size (found from its header), and the
// framed picture and the preview made from it.
struct SharpSide {
    PictureData picture;
    SharpImagePtr framed;
    SharpImagePtr preview;
};

// Decoded beside the board picture's decode and the cutting of the board's
// pieces, within the memory the thumbnails' decodes share. A picture that
// cannot be decoded again gets no twins: the sharp look then enlarges the
// board's own images.
std::future<SharpSide> StartSharpSide(GameContext& form, const std::string& path, int scale) {
    MemoryGate* gate = form.thumbnailer ? &form.thumbnailer->Gate() : nullptr;
    return StartBeside([path, scale, gate] {
        SharpSide side;
        try {
            const std::vector<uint8_t> bytes = ReadPictureFile(path);
            const PictureHeader header = ReadPictureHeader(bytes.data(), bytes.size());
            const PictureSize board = FitWithin(header.Upright(), BoardPictureWidth, BoardPictureHeight);
            const PictureSize size{board.width * scale, board.height * scale};
            MemoryGate::Hold hold;
            if (gate) hold = gate->Take(DecodeAtSizeMemory(header, bytes.size(), size));
            side.picture = DecodePictureAtSize(bytes.data(), bytes.size(), size);
            hold.Release();
            side.framed = MakeSharpFramedPicture(side.picture, scale);
            side.preview = MakeSharpPreview(side.picture, scale);
        } catch (const std::exception&) {
            return SharpSide{};
        }
        return side;
    });
}

// A piece's image item and what its twin is cut with.
struct PieceOfTwin {
    TPictureCollectionItem* item = nullptr;
    int row = 0;
    int column = 0;
    int quarterTurns = 0;
    bool closed = false;
};

// Every piece's twin cut from the sharp picture, turned as its board image
// was, and handed to its item; half of them are cut on a second thread. A
// piece whose board outline never closed keeps none.
void GiveTwinsToPieces(const SharpSide& side, int scale, const PuzzleState& puzzle, CutMode mode,
                       const std::vector<PieceOfTwin>& pieces) {
    if (side.picture.Empty()) return;
    const KnobDirections directions =
        mode == CutMode::Rebuild ? KnobDirections::AllOutward : KnobDirections::AsGenerated;
    std::vector<SharpImagePtr> twins(pieces.size());
    auto cut = [&](size_t first) {
        for (size_t i = first; i < pieces.size(); i += 2) {
            const PieceOfTwin& piece = pieces[i];
            if (!piece.closed) continue;
            const int inset =
                puzzle.PieceInsets[static_cast<size_t>(piece.row - 1)][static_cast<size_t>(piece.column - 1)];
            SharpImagePtr twin = CutSharpPiece(side.picture, scale, puzzle, piece.row, piece.column, inset, directions);
            if (!twin) continue;
            for (int k = 0; k < piece.quarterTurns; ++k) twin = TurnSharpPiece(*twin, QuarterTurn::Right);
            twins[i] = std::move(twin);
        }
    };
    std::future<void> odd = StartBeside([&cut] { cut(1); });
    cut(0);
    odd.get();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (twins[i]) pieces[i].item->SetTwin(std::move(twins[i]));
}

void PlaceMadeImage(TPictureCollectionItem& item, MadeImage&& made) {
    item.SetPicture(std::move(made.picture));
    item.Restore(std::move(made.surface));
}

// The background, preview and cursor sprites, then every piece in row order
// with its image. The preview's item may still be empty: its size is known.
template <typename PlacePiece>
void AddSpritesAndPieces(GameContext& form, PuzzleCutter& cutter, TPictureCollectionItem& preview,
                         PreviewSize previewSize, PlacePiece& placePiece, std::vector<PieceOfTwin>& twins) {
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
        twins.push_back({&item, cut.row, cut.column, cut.quarterTurns, cut.closed});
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
    const std::string path = ChosenPicturePath(form);
    TPictureCollection& images = form.pieceImages->Items();
    const int scale = images.DXDraw() ? images.DXDraw()->RenderScale() : 1;
    std::future<SharpSide> sharpSide;
    if (scale > 1) sharpSide = StartSharpSide(form, path, scale);
    PictureData picture = LoadChosenPicture(form, path);
    const PictureSize board{picture.width, picture.height};
    // The decoder has already cleared the unused byte.
    PuzzleCutter cutter(std::move(picture), form.settings.GridSizeCode, form.settings.RotatePieces, mode, form.puzzle,
                        form.random, UnusedByte::Clear);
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
        std::vector<PieceOfTwin> pieces;
        AddSpritesAndPieces(form, cutter, preview, previewSize, placePiece, pieces);
        // Rethrows whatever stopped the other thread.
        FramedAndPreview made = sideImages.get();
        PlaceMadeImage(framed, std::move(made.framed));
        PlaceMadeImage(preview, std::move(made.preview));
        if (sharpSide.valid()) {
            SharpSide side = sharpSide.get();
            // A file changed since the board picture was read twins nothing.
            if (side.picture.width != board.width * scale || side.picture.height != board.height * scale)
                side = SharpSide{};
            framed.SetTwin(side.framed);
            preview.SetTwin(side.preview);
            GiveTwinsToPieces(side, scale, form.puzzle, mode, pieces);
        }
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
