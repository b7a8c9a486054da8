// The puzzle build and rebuild wired into the play engine and the piece images.
#include "play/BuildPuzzle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "core/Screen.h"
#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"
#include "display/Sprite.h"
#include "display/Surface.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "puzzle/PuzzleCutter.h"
#include "puzzle/SharpChecks.h"
#include "support/PlayGame.h"

namespace velmar::testing {
namespace {

// With the first setting 2 the grid is 4 by 4, and the third value is the seed, as
// ASeedGivesTheSamePuzzle varies it.
TEST(BuildPuzzle, SpritesImagesAndJoinsAfterABuild) {
    PlayGame play({2, true, 77, 480, 360});
    TMainForm& form = play.Form();
    const int n = 4;
    TSpriteEngine& engine = form.playEngine->Engine();
    // The engine holds the background, the preview and the pointer, then one sprite for each
    // piece: 16 + 3 = 19 children.
    ASSERT_EQ(engine.ChildCount(), n * n + 3);
    EXPECT_NE(dynamic_cast<TBackgroundSprite*>(engine.Child(0)), nullptr);
    auto* preview = dynamic_cast<PlayImageSprite*>(engine.Child(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(dynamic_cast<PieceSprite*>(preview), nullptr);
    EXPECT_EQ(preview->Picture, &form.pieceImages->Items().Items(1));
    EXPECT_NE(dynamic_cast<PointerSprite*>(engine.Child(2)), nullptr);
    // Item 0 is the framed picture, item 1 the preview, and the piece images follow from item 2.
    EXPECT_EQ(form.pieceImages->Items().Count(), n * n + 2);
    EXPECT_EQ(form.puzzle.TopZ, n * n);
    for (int i = 0; i < n * n; ++i) {
        auto* piece = dynamic_cast<PieceSprite*>(engine.Child(3 + i));
        ASSERT_NE(piece, nullptr);
        // Pieces are in row-major order with 1-based rows and columns; for example i = 5 is row 2,
        // column 2, with Z equal to 6.
        EXPECT_EQ(piece->Row, i / n + 1);
        EXPECT_EQ(piece->Column, i % n + 1);
        EXPECT_EQ(piece->Z(), i + 1);
        EXPECT_EQ(piece->Picture, &form.pieceImages->Items().Items(2 + i));
        // A piece sprite is as wide as its cell plus a margin on each side, leaving room for its
        // knobs.
        EXPECT_EQ(piece->Width, form.puzzle.CellWidth + 2 * form.puzzle.MarginX);
    }
    // The play table names what the engine holds in drawing order.
    const PlayTable& table = Table(form);
    EXPECT_EQ(table.Preview(), preview);
    EXPECT_EQ(table.Probe(), engine.Child(2));
    ASSERT_EQ(table.Pieces().size(), static_cast<size_t>(n * n));
    EXPECT_EQ(table.Pieces().front(), engine.Child(3));
    EXPECT_EQ(table.FramedImage(), &form.pieceImages->Items().Items(0));
    EXPECT_EQ(table.PreviewImage(), &form.pieceImages->Items().Items(1));
    // A new build after a finished or abandoned one clears every join.
    form.puzzle.JoinFlags[2][3].JoinedLeft = 1;
    form.play.GameInProgress = false;
    form.SetScreen(Screen::Play);
    EXPECT_EQ(form.puzzle.JoinFlags[2][3].JoinedLeft, 0);
    // The child count stays 19, so the new build replaces the old sprites rather than adding to
    // them.
    EXPECT_EQ(engine.ChildCount(), n * n + 3);
}

// The framed picture and the preview are made beside the pieces; they must
// land in items 0 and 1 as the cutter makes them, with matching surfaces.
TEST(BuildPuzzle, FramedPictureAndPreviewItemsHoldTheCuttersImages) {
    PlayGame play({2, true, 11, 480, 360});
    TMainForm& form = play.Form();
    // The chosen picture file is decoded again here so the expected images are made independently
    // of the build.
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
        // Converting the expected picture must give exactly the pixels of the item's first pattern
        // surface.
        TDirectDrawSurface converted;
        converted.LoadFromPicture(c.expected);
        const TDirectDrawSurface* surface = c.item.PatternSurface(0);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->Width(), converted.Width());
        ASSERT_EQ(surface->Height(), converted.Height());
        const size_t count = static_cast<size_t>(converted.Width()) * converted.Height();
        EXPECT_TRUE(std::equal(converted.Pixels(), converted.Pixels() + count, surface->Pixels()));
    }
    // The preview is drawn opaque, and its sprite takes the item's size.
    EXPECT_FALSE(images.Items(1).Transparent());
    auto* thumbnail = dynamic_cast<PlayImageSprite*>(form.playEngine->Engine().Child(1));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width, images.Items(1).Width());
    EXPECT_EQ(thumbnail->Height, images.Items(1).Height());
}

TEST(BuildPuzzle, ASeedGivesTheSamePuzzle) {
    auto layout = [](uint32_t seed) {
        PlayGame play({3, true, seed, 480, 360});
        std::vector<std::tuple<double, double, int>> out;
        // The layout records each piece's position and rotation in the order the pieces come back.
        for (PieceSprite* p : play.Pieces()) out.emplace_back(p->X, p->Y, p->Rotation);
        return out;
    };
    EXPECT_EQ(layout(5), layout(5));
    // Seeds 5 and 6 must give different layouts, so the seed reaches the shuffle.
    EXPECT_NE(layout(5), layout(6));
}

TEST(BuildPuzzle, TurnsAPieceAboutItsCentreAndBringsItToTheFront) {
    // With the first setting 1 the grid is 3 by 3, so nine pieces start with TopZ 9.
    PlayGame play({1, false, 3, 480, 360});
    TMainForm& form = play.Form();
    PieceSprite& piece = *play.PieceAt(1, 2);
    const int w = piece.Width, h = piece.Height;
    piece.Rotate(QuarterTurn::Left);
    // A left turn counts as three quarter turns to the right, and turning brings the piece to Z
    // 10, one above the previous top.
    EXPECT_EQ(piece.Rotation, 3);
    EXPECT_EQ(piece.Z(), 10);
    EXPECT_EQ(form.puzzle.TopZ, 10);
    const PictureData& turned = piece.Picture->Picture();
    // The image's width and height swap, while the sprite's Width keeps its earlier value.
    EXPECT_EQ(turned.width, h);
    EXPECT_EQ(turned.height, w);
    EXPECT_EQ(piece.Width, w);
    // The turned image's top row and left column are transparent, as the margin around the piece.
    for (int x = 0; x < turned.width; ++x) EXPECT_EQ(turned.At(x, 0), TransparentRgb);
    for (int y = 0; y < turned.height; ++y) EXPECT_EQ(turned.At(0, y), TransparentRgb);
    piece.Rotate(QuarterTurn::Right);
    EXPECT_EQ(piece.Rotation, 0);
    // The piece is already at the top, so this turn does not raise TopZ.
    EXPECT_EQ(form.puzzle.TopZ, 10);  // already in front
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    piece.Rotate(QuarterTurn::Right);
    // Four right turns bring the rotation back to 0.
    EXPECT_EQ(piece.Rotation, 0);
}

TEST(BuildPuzzle, PicturesThatCannotBeCutStartNoGame) {
    for (const bool undecodable : {true, false}) {
        PlayGame play({1, false, 3, 480, 360});
        TMainForm& form = play.Form();
        if (undecodable)
            WriteWholeFile(play.picturePath, {0xFF, 0xD8, 0x01, 0x02, 0x03});
        else
            WriteTestJpeg(play.picturePath, 60, 300);  // cells 20 pixels wide
        form.play.GameInProgress = false;
        form.SetScreen(Screen::Play);
        // Neither picture starts a game: the form returns to the main menu with an empty engine
        // and stays open.
        EXPECT_FALSE(form.play.GameInProgress);
        EXPECT_EQ(form.shell.CurrentScreen, Screen::MainMenu);
        EXPECT_EQ(form.playEngine->Engine().ChildCount(), 0);
        EXPECT_FALSE(form.Closed());
        // Running three frames afterwards must leave no fatal error.
        play.game->Frames(3);
        EXPECT_TRUE(form.FatalError().empty());
    }
}

TEST(RebuildPuzzle, PiecesUnplacedAndJoinsAsLoaded) {
    PlayGame play({1, true, 11, 480, 360});
    TMainForm& form = play.Form();
    form.puzzle.JoinFlags[1][1].JoinedRight = 1;
    form.puzzle.JoinFlags[1][2].JoinedLeft = 1;
    // RebuildPuzzle keeps the joins as loaded and leaves every piece unplaced: at 0, 0, with Z 0
    // and no rotation.
    RebuildPuzzle(form);
    EXPECT_EQ(form.puzzle.TopZ, 0);
    EXPECT_EQ(form.puzzle.JoinFlags[1][1].JoinedRight, 1);
    // 9 pieces and the 3 fixed sprites make 12 children.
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

namespace velmar::testing {
namespace {

// The mean of each twin block, channel by channel, against the board
// picture's pixel: the twin shows the same picture in the same place.
double MeanBlockDifference(const PictureData& board, const SharpImage& twin, int from) {
    // Each board pixel is compared with the k by k block it maps to in the twin; for k = 2 the
    // four values of each channel are summed and divided by 4 using integer division.
    const int k = twin.scale;
    double sum = 0;
    int count = 0;
    // Pixels within `from` of each edge are skipped.
    for (int y = from; y < board.height - from; ++y)
        for (int x = from; x < board.width - from; ++x) {
            for (int shift = 0; shift <= 16; shift += 8) {
                int total = 0;
                for (int by = 0; by < k; ++by)
                    for (int bx = 0; bx < k; ++bx)
                        total += static_cast<int>(twin.At(x * k + bx, y * k + by) >> shift & 0xFF);
                sum += std::abs(total / (k * k) - static_cast<int>(board.At(x, y) >> shift & 0xFF));
            }
            ++count;
        }
    // Three channels are added for each pixel, so dividing by 3 * count gives the mean difference
    // per channel.
    return sum / (3.0 * count);
}

// At a render scale every image of the puzzle carries its twin at that
// scale, on its item and on the surface drawn from it: the framed picture
// and the preview show the board's pictures, each piece has its board
// piece's shape, and a turned piece's twin turns with it.
TEST(BuildPuzzle, AtARenderScaleEveryImageHasItsTwinAndTurnsIt) {
    // The sixth value 2 is the render scale.
    PlayGame play({2, true, 7, 480, 360, 2});
    TMainForm& form = play.Form();
    TPictureCollection& images = form.pieceImages->Items();
    ASSERT_EQ(images.Count(), 16 + 2);
    for (int i = 0; i < images.Count(); ++i) {
        const TPictureCollectionItem& item = images.Items(i);
        // Twins exist at scale 2 only, and the surface drawn from the item carries the same twin
        // pointer.
        const SharpImage* twin = item.Twin(2);
        ASSERT_NE(twin, nullptr) << i;
        EXPECT_EQ(item.Twin(3), nullptr);
        EXPECT_EQ(item.PatternSurface(0)->Twin(2), twin) << i;
        // The framed picture and the preview are compared by mean colour, while pieces are
        // compared by shape; TwinMismatches returns -1 on a size mismatch, which also fails.
        if (i < 2)
            EXPECT_LT(MeanBlockDifference(item.Picture(), *twin, 1), 4.0) << i;
        else
            EXPECT_EQ(test::TwinMismatches(item.Picture(), *twin), 0) << i;
    }
    PieceSprite& piece = *play.PieceAt(2, 3);
    // The twin is checked after every turn, so each quarter turn must keep the twin in step.
    for (const QuarterTurn turn : {QuarterTurn::Left, QuarterTurn::Left, QuarterTurn::Right, QuarterTurn::Left}) {
        piece.Rotate(turn);
        const SharpImage* twin = piece.Picture->Twin(2);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(test::TwinMismatches(piece.Picture->Picture(), *twin), 0);
        EXPECT_EQ(piece.Picture->PatternSurface(0)->Twin(2), twin);
    }
}

// The classic look makes no twins; a picture that can no longer be read
// when the build decodes it again still makes its puzzle, without twins.
TEST(BuildPuzzle, TwinsOnlyAtARenderScaleAndNeverInTheWay) {
    {
        // At scale 1 no item has a twin.
        PlayGame play({1, false, 7, 480, 360, 1});
        for (int i = 0; i < play.Form().pieceImages->Items().Count(); ++i)
            EXPECT_EQ(play.Form().pieceImages->Items().Items(i).Twin(2), nullptr);
    }
    PlayGame play({1, false, 7, 480, 360, 3});
    TMainForm& form = play.Form();
    const auto bytes = ReadWholeFile(play.picturePath);
    // The picture is already decoded and stored as the checked picture, and the file is then
    // overwritten with bytes that cannot be decoded.
    form.menu.CheckedPicture = DecodeJpeg(bytes.data(), bytes.size());
    form.menu.CheckedPicturePath = play.picturePath;
    WriteWholeFile(play.picturePath, {0xFF, 0xD8, 0x01, 0x02, 0x03});
    form.play.GameInProgress = false;
    form.SetScreen(Screen::Play);
    // The build uses the checked picture and reaches the play screen with all 11 images, but none
    // carries a scale-3 twin.
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    ASSERT_EQ(form.pieceImages->Items().Count(), 9 + 2);
    for (int i = 0; i < form.pieceImages->Items().Count(); ++i)
        EXPECT_EQ(form.pieceImages->Items().Items(i).Twin(3), nullptr);
}

}  // namespace
}  // namespace velmar::testing
