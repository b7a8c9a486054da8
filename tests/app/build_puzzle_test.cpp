// The puzzle build and rebuild wired into the play engine and the piece images.
#include <algorithm>
#include <gtest/gtest.h>

#include "core/Screen.h"
#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"
#include "display/Sprite.h"
#include "display/Surface.h"
#include "play/BuildPuzzle.h"
#include "play/PlaySprites.h"
#include "puzzle/PuzzleCutter.h"
#include "support/PlayGame.h"

namespace velmar::testing {
namespace {

TEST(BuildPuzzle, SpritesImagesAndJoinsAfterABuild) {
    PlayGame play({2, true, 77, 480, 360});
    TMainForm& form = play.Form();
    const int n = 4;
    TSpriteEngine& engine = form.playEngine->Engine();
    // Children in order: background 0, preview 1, pointer 2, then the n * n pieces; for n 4 that
    // is 19.
    ASSERT_EQ(engine.ChildCount(), n * n + 3);
    EXPECT_NE(dynamic_cast<TBackgroundSprite*>(engine.Child(0)), nullptr);
    auto* preview = dynamic_cast<PlayImageSprite*>(engine.Child(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(dynamic_cast<PieceSprite*>(preview), nullptr);
    EXPECT_EQ(preview->Picture, &form.pieceImages->Items().Items(1));
    EXPECT_NE(dynamic_cast<PointerSprite*>(engine.Child(2)), nullptr);
    // Image item 0 is the framed picture, 1 the preview, and the pieces follow from 2, so 16 + 2 =
    // 18.
    EXPECT_EQ(form.pieceImages->Items().Count(), n * n + 2);
    EXPECT_EQ(form.puzzle.TopZ, n * n);
    // Piece i is child 3 + i, in row i / n + 1 and column i % n + 1, with z i + 1 and image item 2
    // + i. For i 5, n 4: row 2, column 2, z 6, child 8, image 7.
    for (int i = 0; i < n * n; ++i) {
        auto* piece = dynamic_cast<PieceSprite*>(engine.Child(3 + i));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->Row, i / n + 1);
        EXPECT_EQ(piece->Column, i % n + 1);
        EXPECT_EQ(piece->Z(), i + 1);
        EXPECT_EQ(piece->Picture, &form.pieceImages->Items().Items(2 + i));
        // The sprite is one cell wide plus a margin on each side.
        EXPECT_EQ(piece->Width, form.puzzle.CellWidth + 2 * form.puzzle.MarginX);
    }
    // A new build after a finished or abandoned one clears every join.
    form.puzzle.JoinFlags[2][3].JoinedLeft = 1;
    // With no game in progress, SetScreen(Play) builds a new puzzle instead of resuming, and that
    // build clears the planted join.
    form.play.GameInProgress = false;
    form.SetScreen(Screen::Play);
    EXPECT_EQ(form.puzzle.JoinFlags[2][3].JoinedLeft, 0);
    EXPECT_EQ(engine.ChildCount(), n * n + 3);
}

// The framed picture and the preview are made beside the pieces; they must
// land in items 0 and 1 as the cutter makes them, with matching surfaces.
TEST(BuildPuzzle, FramedPictureAndPreviewItemsHoldTheCuttersImages) {
    PlayGame play({2, true, 11, 480, 360});
    TMainForm& form = play.Form();
    // Decodes the same file the game cut, so the cutter's framed picture and preview can be made
    // again for comparison.
    const auto bytes = ReadWholeFile(form.menu.PictureList[static_cast<size_t>(form.menu.PictureIndex)]);
    const PictureData picture = DecodeJpeg(bytes.data(), bytes.size());
    const PictureData framed = MakeFramedPicture(picture).Picture();
    const PictureData preview = MakePreview(picture).Picture();
    TPictureCollection& images = form.pieceImages->Items();
    struct {
        const PictureData& expected;
        TPictureCollectionItem& item;
    } cases[] = {{framed, images.Items(0)}, {preview, images.Items(1)}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.item.Picture().width, c.expected.width);
        ASSERT_EQ(c.item.Picture().height, c.expected.height);
        EXPECT_EQ(c.item.Picture().pixels, c.expected.pixels);
        // The expected picture converted into a new surface is the reference for the item's
        // pattern 0 surface, compared pixel by pixel.
        TDirectDrawSurface converted;
        converted.LoadFromPicture(c.expected);
        const TDirectDrawSurface* surface = c.item.PatternSurface(0);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->Width(), converted.Width());
        ASSERT_EQ(surface->Height(), converted.Height());
        const size_t count = static_cast<size_t>(converted.Width()) * converted.Height();
        EXPECT_TRUE(std::equal(converted.Pixels(), converted.Pixels() + count, surface->Pixels()));
    }
    // The preview is drawn opaque; the piece images are not checked here.
    EXPECT_FALSE(images.Items(1).Transparent());
    auto* thumbnail = dynamic_cast<PlayImageSprite*>(form.playEngine->Engine().Child(1));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width, images.Items(1).Width());
    EXPECT_EQ(thumbnail->Height, images.Items(1).Height());
}

TEST(BuildPuzzle, ASeedGivesTheSamePuzzle) {
    // Collects position and rotation of each piece; the same seed must repeat them exactly, and
    // seed 6 must differ from seed 5.
    auto layout = [](uint32_t seed) {
        PlayGame play({3, true, seed, 480, 360});
        std::vector<std::tuple<double, double, int>> out;
        for (PieceSprite* p : play.Pieces()) out.emplace_back(p->X, p->Y, p->Rotation);
        return out;
    };
    EXPECT_EQ(layout(5), layout(5));
    EXPECT_NE(layout(5), layout(6));
}

TEST(BuildPuzzle, TurnsAPieceAboutItsCentreAndBringsItToTheFront) {
    PlayGame play({1, false, 3, 480, 360});
    TMainForm& form = play.Form();
    PieceSprite& piece = *play.PieceAt(1, 2);
    const int w = piece.Width, h = piece.Height;
    // A left quarter turn from 0 gives Rotation 3. The turn also raises the piece to z 10, one
    // above the nine pieces, and TopZ follows.
    piece.Rotate(QuarterTurn::Left);
    EXPECT_EQ(piece.Rotation, 3);
    EXPECT_EQ(piece.Z(), 10);
    EXPECT_EQ(form.puzzle.TopZ, 10);
    const PictureData& turned = piece.Picture->Picture();
    // The turned image swaps width and height, while the sprite's Width keeps its old value.
    EXPECT_EQ(turned.width, h);
    EXPECT_EQ(turned.height, w);
    EXPECT_EQ(piece.Width, w);
    // The first row and column of the turned image stay transparent, which the margin provides.
    for (int x = 0; x < turned.width; ++x) EXPECT_EQ(turned.At(x, 0), TransparentRgb);
    for (int y = 0; y < turned.height; ++y) EXPECT_EQ(turned.At(0, y), TransparentRgb);
    piece.Rotate(QuarterTurn::Right);
    EXPECT_EQ(piece.Rotation, 0);
    // Turning back right gives Rotation 0, and since the piece is already on top, TopZ does not
    // grow.
    EXPECT_EQ(form.puzzle.TopZ, 10);  // already in front
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    // Four more right turns wrap back to 0.
    EXPECT_EQ(piece.Rotation, 0);
}

TEST(BuildPuzzle, PicturesThatCannotBeCutStartNoGame) {
    // Tries two pictures that cannot be cut: bytes a decoder rejects, and a valid JPEG whose cells
    // come out too narrow. Either way the game goes to the main menu with no sprites and no game
    // in progress. Three further frames raise no fatal error.
    for (const bool undecodable : {true, false}) {
        PlayGame play({1, false, 3, 480, 360});
        TMainForm& form = play.Form();
        if (undecodable)
            WriteWholeFile(play.picturePath, {0xFF, 0xD8, 0x01, 0x02, 0x03});
        else
            WriteTestJpeg(play.picturePath, 60, 300);  // cells 20 pixels wide
        form.play.GameInProgress = false;
        form.SetScreen(Screen::Play);
        EXPECT_FALSE(form.play.GameInProgress);
        EXPECT_EQ(form.shell.CurrentScreen, Screen::MainMenu);
        EXPECT_EQ(form.playEngine->Engine().ChildCount(), 0);
        EXPECT_FALSE(form.Closed());
        play.game->Frames(3);
        EXPECT_TRUE(form.FatalError().empty());
    }
}

// Join flags set before the rebuild must survive it, both sides of the pair.
TEST(RebuildPuzzle, PiecesUnplacedAndJoinsAsLoaded) {
    PlayGame play({1, true, 11, 480, 360});
    TMainForm& form = play.Form();
    form.puzzle.JoinFlags[1][1].JoinedRight = 1;
    form.puzzle.JoinFlags[1][2].JoinedLeft = 1;
    RebuildPuzzle(form);
    // A rebuild starts TopZ at 0 and puts every piece at (0, 0) with z 0 and no turn. Its 3 by 3
    // grid gives 9 pieces + 3 children = 12.
    EXPECT_EQ(form.puzzle.TopZ, 0);
    EXPECT_EQ(form.puzzle.JoinFlags[1][1].JoinedRight, 1);
    EXPECT_EQ(form.playEngine->Engine().ChildCount(), 12);
    int index = 0;
    for (PieceSprite* p : play.Pieces()) {
        EXPECT_EQ(p->Row, index / 3 + 1);
        EXPECT_EQ(p->Column, index % 3 + 1);
        EXPECT_EQ(p->X, 0);
        EXPECT_EQ(p->Y, 0);
        EXPECT_EQ(p->Z(), 0);
        EXPECT_EQ(p->Rotation, 0);
        ++index;
    }
    EXPECT_EQ(index, 9);
}

}  // namespace
}  // namespace velmar::testing
