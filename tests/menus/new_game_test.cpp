/*
 * Tests picture listing and thumbnail sizing directly, then the New Game screen through a test
 * game. NewGameFixture fills a temporary Images folder with generated JPEGs whose names sort in
 * index order. It enters NewGame and waits for the buttons to slide in, and tests then press at
 * screen points and check paging, the chosen picture, the grid and rotation settings and the
 * notices. The later tests cover thumbnails made away from the frame loop for large photographs,
 * and the freeing of thumbnails on pages far from the current one.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "display/ImageList.h"
#include "menus/MenuScreens.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "records/PictureScan.h"
#include "support/JpegWriter.h"
#include "support/MenuTestGame.h"
#include "ui/MenuFramework.h"

namespace velmar {
namespace {

using testing::RunFrame;
using testing::TempDir;
using testing::TestGame;

// Creates or truncates the file, with a single byte by default, which is enough for name-based
// listing.
void Touch(const std::filesystem::path& p, const std::string& content = "x") { std::ofstream(p) << content; }

TEST(ScanPictures, ListsVisibleJpegFilesSortedByName) {
    TempDir dir;
    const auto images = dir.Path() / "Images";
    // A folder named like a picture must not be listed.
    std::filesystem::create_directories(images / "folder.jpg");
    for (const char* name : {"b.JPG", "a.jpeg", "c.Jpg", "notes.txt", ".hidden.jpg", "jpg", "x.jpg.bak", ".jpg"})
        Touch(images / name);
    const auto list = ListPictures(images.string());
    const std::vector<std::string> expected = {(images / "a.jpeg").string(), (images / "b.JPG").string(),
                                               (images / "c.Jpg").string()};
    // Only visible files ending in .jpg or .jpeg, in any letter case, are listed, and they come
    // back as full paths sorted by name. A bare "jpg", ".jpg", ".hidden.jpg" and "x.jpg.bak" are
    // all left out.
    EXPECT_EQ(list, expected);
    // A missing folder gives an empty list instead of an error.
    EXPECT_TRUE(ListPictures((dir.Path() / "missing").string()).empty());
}

TEST(Thumbnails, FitIn100By80AndKeepTheirProportions) {
    struct Case {
        int w, h, W, H;
    };
    // The scale is the smaller of 100 / w and 80 / h. For 120x100 that is min(0.83, 0.8) = 0.8,
    // giving 96x80, and a picture already 100x80 is unchanged.
    for (const Case c :
         {Case{200, 100, 100, 50}, Case{100, 200, 40, 80}, Case{100, 80, 100, 80}, Case{120, 100, 96, 80}}) {
        const ThumbSize size = ThumbnailSize(c.w, c.h);
        EXPECT_EQ(size.W, c.W) << c.w << "x" << c.h;
        EXPECT_EQ(size.H, c.H) << c.w << "x" << c.h;
    }
    PictureData tall{100, 200, std::vector<uint32_t>(20000, 0x102030)};
    // The bitmap is always 102x82, the 100x80 area plus a one-pixel frame, whatever the picture's
    // size.
    const Bitmap thumb = MakeThumbnail(tall);
    EXPECT_EQ(thumb.Width(), 102);
    EXPECT_EQ(thumb.Height(), 82);
    EXPECT_EQ(thumb.Pixel(29, 40), ThumbTransparentRgb);  // outside the frame
    EXPECT_EQ(thumb.Pixel(30, 40), 0xFFC791u);            // frame at left - 1
    // The 40-wide thumbnail is centred: (102 - 40) / 2 = 31 is its first column, 30 is the left
    // frame, and 31 + 40 = 71 is the right frame.
    EXPECT_EQ(thumb.Pixel(31, 40), 0x102030u);            // picture from left = 31
    EXPECT_EQ(thumb.Pixel(70, 40), 0x102030u);
    EXPECT_EQ(thumb.Pixel(71, 40), 0xFFC791u);  // frame at half + 51
    // An empty picture still gives a full-size bitmap, wholly transparent.
    const Bitmap empty = MakeThumbnail(PictureData{});
    EXPECT_EQ(empty.Width(), 102);
    EXPECT_EQ(empty.Height(), 82);
    EXPECT_EQ(empty.Pixel(50, 40), ThumbTransparentRgb);
}

struct NewGameFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TestGame> game;
    TMainForm* form = nullptr;
    // Call at most once per game, since it builds the game. The optional broken file sorts last,
    // after p00..pNN.
    void Start(int pictures, bool broken = false) {
        testing::WriteMenuArchives(dir.Str());
        std::filesystem::create_directories(dir.Path() / "Images");
        for (int i = 0; i < pictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%02d.jpg", i);
            testing::WriteJpeg((dir.Path() / "Images" / name).string(), 80, 40);
        }
        if (broken) Touch(dir.Path() / "Images" / "zz-broken.jpg", "not a jpeg at all");
        game = std::make_unique<TestGame>(dir.Str());
        form = game->form.get();
        form->SetScreen(Screen::NewGame);
        // Eighty 10 ms frames let the buttons reach rest before any press.
        for (int i = 0; i < 80; ++i) RunFrame(*form, 10);  // slide in
    }
    void Mouse(int x, int y, bool down) {
        form->input.MouseX = x;
        form->input.MouseY = y;
        form->input.LeftButtonDown = down;
    }
    // A press of n frames and a release, then time to act.
    void Press(int x, int y, int frames = 1) {
        Mouse(x, y, true);
        for (int i = 0; i < frames; ++i) RunFrame(*form, 10);
        form->input.LeftButtonDown = false;
        // 100 ms after the release lets page and selection presses take effect.
        for (int i = 0; i < 10; ++i) RunFrame(*form, 10);
    }
    int Count(const std::string& sound) const {
        const auto& s = form->audio.SoundsPlayed;
        return static_cast<int>(std::count(s.begin(), s.end(), sound));
    }
};

TEST_F(NewGameFixture, FifteenPicturesMakeOnePageSixteenMakeTwo) {
    Start(15);
    EXPECT_EQ(form->menu.PageCount, 1);
    // Pressing Next on the only page plays its sound but leaves the page at 1.
    Press(640, 505);  // Next on the last page: nothing but the sound
    EXPECT_EQ(form->menu.CurrentPage, 1);
    EXPECT_EQ(Count("click2"), 1);
}

TEST_F(NewGameFixture, HoldingNextTurnsOnePageAfterRelease) {
    Start(16);
    EXPECT_EQ(form->menu.PageCount, 2);
    Mouse(640, 505, true);
    // Holding for 500 ms does not turn the page; it turns once, after the release.
    for (int i = 0; i < 50; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->menu.CurrentPage, 1);
    form->input.LeftButtonDown = false;
    for (int i = 0; i < 20; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->menu.CurrentPage, 2);
    EXPECT_EQ(Count("click2"), 1);
    // With 15 pictures per page, index 15 is the only one on page 2.
    EXPECT_GE(form->menu.Thumbnails[15], 0);  // the second page's one thumbnail
    Press(550, 505);                          // Previous
    EXPECT_EQ(form->menu.CurrentPage, 1);
}

TEST_F(NewGameFixture, ThumbnailCellsChooseAndEmptyCellsDoNothing) {
    Start(16);
    Press(99 + 120 + 5, 211 + 95 + 5);  // column 1, row 1: picture 4
    EXPECT_EQ(form->menu.PictureIndex, 4);
    Press(640, 505);  // page 2
    // The first cell of page 2 is picture 15. The cell below it would be 16, which does not exist,
    // so the choice stays.
    Press(99 + 5, 211 + 5);
    EXPECT_EQ(form->menu.PictureIndex, 15);
    Press(99 + 5, 211 + 95 + 5);  // empty cell of the last page
    EXPECT_EQ(form->menu.PictureIndex, 15);
}

TEST_F(NewGameFixture, GridAndRotationButtonsActOncePerPress) {
    Start(1);
    struct Case {
        int x, y, code;
    };
    for (const Case c : {Case{190, 530, 1}, Case{230, 530, 2}, Case{270, 530, 3}, Case{190, 560, 4}, Case{230, 560, 5},
                         Case{270, 560, 6}}) {
        const int before = Count("pickup");
        // A 200 ms hold still changes the grid code once and plays one pickup sound.
        Press(c.x, c.y, 20);
        EXPECT_EQ(form->settings.GridSizeCode, c.code);
        EXPECT_EQ(Count("pickup"), before + 1);
    }
    const bool rotate = form->settings.RotatePieces;
    Press(400, 560, 20);
    EXPECT_EQ(form->settings.RotatePieces, !rotate);
}

TEST_F(NewGameFixture, ABrokenPictureHasAnEmptyFrameAndCannotBePlayed) {
    Start(1, true);
    // The broken file is listed like any JPEG, after p00.
    ASSERT_EQ(form->menu.PictureList.size(), 2u);
    const int thumb = form->menu.Thumbnails[1];
    ASSERT_GE(thumb, 0);
    // It gets a full-size thumbnail that only frames an empty picture.
    EXPECT_EQ(form->artImages->Items().Items(thumb).Width(), 102);
    // Cells are counted down a column first, so the cell below the first one is picture 1.
    Press(99 + 5, 211 + 95 + 5);  // the broken one
    EXPECT_EQ(form->menu.PictureIndex, 1);
    // Play at 640, 555 with the broken picture keeps the screen and sets a notice.
    Press(640, 555);
    for (int i = 0; i < 60; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::NewGame);
    EXPECT_FALSE(form->notice.Line.empty());
}

TEST_F(NewGameFixture, PlayWithoutPicturesStaysAndTellsWhy) {
    Start(0);
    EXPECT_EQ(form->menu.PageCount, 0);
    Press(640, 555);
    for (int i = 0; i < 100; ++i) RunFrame(*form, 10);
    EXPECT_EQ(form->shell.CurrentScreen, Screen::NewGame);
    EXPECT_NE(form->notice.Line.find("no pictures"), std::string::npos);
    // After the failed Play, OK is back at its rest position, so the screen stays usable.
    EXPECT_EQ(form->menu.OkButtonX, 628);  // the buttons came back
}

// Play or Back, then a page button before they have acted: the first
// action is carried out, and a screen that stays has its buttons back.
TEST_F(NewGameFixture, APageClickWhilePlayOrBackIsUnderWayLeavesNoScreenWithoutButtons) {
    struct Case {
        int pictures;
        int x, y;  // Play or Back
        Screen after;
    };
    // In this order: the second case adds its pictures to the same folder.
    for (const Case c : {Case{0, 640, 555, Screen::NewGame}, Case{16, 100, 560, Screen::MainMenu}}) {
        SCOPED_TRACE(c.x == 100 ? "Back, then Next" : "Play without pictures, then Next");
        // The old game is released before Start builds a new one over the same folder.
        game.reset();
        Start(c.pictures);
        Press(c.x, c.y);
        Press(640, 505);  // Next, within 250 ms
        for (int i = 0; i < 150 && form->shell.CurrentScreen == Screen::NewGame; ++i) RunFrame(*form, 10);
        EXPECT_EQ(form->shell.CurrentScreen, c.after);
        if (c.after != Screen::NewGame) continue;
        // The screen that stayed has its Back, OK and grid buttons at rest, so the late Next press
        // did not leave them off-screen.
        EXPECT_EQ(form->menu.OkButtonX, OkRestX);
        EXPECT_EQ(form->menu.BackButtonX, BackRestX);
        EXPECT_EQ(form->menu.GridButtonsY, 519);
        Press(640, 505);  // and the page buttons work again
        EXPECT_EQ(form->menu.PendingAction, MenuAction::NextPage);
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// A photograph's file: large and full of detail, so well above a megabyte.
std::vector<uint8_t> PhotographBytes(int w, int h) {
    // Pseudo-random pixels from a linear congruential step compress poorly, so at quality 95 the
    // file is large.
    PictureData p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    uint32_t noise = 99;
    for (auto& pixel : p.pixels) {
        noise = noise * 1664525u + 1013904223u;
        pixel = noise >> 8;
    }
    return testing::EncodeJpeg(p, 95);
}

TEST_F(NewGameFixture, PhotographsThumbnailsAppearWhileTheScreenGoesOn) {
    std::filesystem::create_directories(dir.Path() / "Images");
    const auto photo = PhotographBytes(1400, 1000);
    // The photo must exceed the pixel count that sends thumbnails to the background, or the test
    // would pass through the direct path.
    ASSERT_GT(uint64_t{1400} * 1000, ThumbnailInBackgroundPixels);
    const std::string path = (dir.Path() / "Images" / "a photo.jpg").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
    // "a photo.jpg" sorts before p00 and p01, so the photo is index 0.
    Start(2);
    // The small pictures' thumbnails are there at once; the photograph's
    // comes within a few frames and is the one made directly.
    EXPECT_GE(form->menu.Thumbnails[1], 0);
    EXPECT_GE(form->menu.Thumbnails[2], 0);
    // Waits for the background thumbnail, with a 1 ms sleep between frames so the worker gets time
    // to run.
    for (int i = 0; i < 60000 && form->menu.Thumbnails[0] < 0; ++i) {
        RunFrame(*form, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(form->menu.Thumbnails[0], 0);
    const PictureData& shown = form->artImages->Items().Items(form->menu.Thumbnails[0]).Picture();
    // The background result must match the thumbnail made directly from the same file.
    Bitmap expected = MakeThumbnail(LoadThumbnailPicture(path, ""));
    EXPECT_EQ(shown.pixels, expected.TakePicture().pixels);
    EXPECT_FALSE(CollectThumbnails(*form));
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST_F(NewGameFixture, PagingThroughManyPicturesKeepsOnlyTheThumbnailsOfNearPages) {
    // 120 pictures make 8 pages of 15.
    Start(15 * 8);
    const int imagesAtStart = form->artImages->Items().Count();
    for (int page = 2; page <= 8; ++page) {
        form->menu.CurrentPage = page;
        ScanPictures(*form, page);
    }
    // Pages 7 and 8 are kept; the first six were let go and their items
    // serve the thumbnails made since.
    int kept = 0;
    for (size_t k = 0; k < form->menu.Thumbnails.size(); ++k) {
        // While on page 8, only indices 90 and above, pages 7 and 8, keep thumbnails.
        const bool near = k >= 15 * 6;
        EXPECT_EQ(form->menu.Thumbnails[k] >= 0, near) << k;
        kept += form->menu.Thumbnails[k] >= 0;
    }
    EXPECT_EQ(kept, 30);
    // Freed items are reused, so the image list grows by at most the 30 kept thumbnails.
    EXPECT_LE(form->artImages->Items().Count(), imagesAtStart + 30);
    // Back on page 1: made again, in the same frames as before.
    form->menu.CurrentPage = 1;
    ScanPictures(*form, 1);
    const PictureData& again = form->artImages->Items().Items(form->menu.Thumbnails[0]).Picture();
    Bitmap expected = MakeThumbnail(LoadThumbnailPicture(form->menu.PictureList[0], ""));
    EXPECT_EQ(again.pixels, expected.TakePicture().pixels);
    EXPECT_LE(form->artImages->Items().Count(), imagesAtStart + 30);
}

}  // namespace
}  // namespace velmar
