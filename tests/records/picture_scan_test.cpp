// The picture list of the new-game page and its thumbnails.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "records/PictureScan.h"
#include "support/TempDir.h"

namespace velmar {
namespace {

using testing::TempDir;

void Touch(const std::filesystem::path& p, const std::string& content = "x") { std::ofstream(p) << content; }

TEST(ScanPictures, ListsVisibleJpegFilesSortedByName) {
    TempDir dir;
    const auto images = dir.Path() / "Images";
    std::filesystem::create_directories(images / "folder.jpg");
    for (const char* name : {"b.JPG", "a.jpeg", "c.Jpg", "notes.txt", ".hidden.jpg", "jpg", "x.jpg.bak", ".jpg"})
        Touch(images / name);
    const auto list = ListPictures(images.string());
    const std::vector<std::string> expected = {(images / "a.jpeg").string(), (images / "b.JPG").string(),
                                               (images / "c.Jpg").string()};
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(ListPictures((dir.Path() / "missing").string()).empty());
}

TEST(Thumbnails, FitIn100By80AndKeepTheirProportions) {
    struct Case {
        int w, h, W, H;
    };
    for (const Case c :
         {Case{200, 100, 100, 50}, Case{100, 200, 40, 80}, Case{100, 80, 100, 80}, Case{120, 100, 96, 80}}) {
        const ThumbSize size = ThumbnailSize(c.w, c.h);
        EXPECT_EQ(size.W, c.W) << c.w << "x" << c.h;
        EXPECT_EQ(size.H, c.H) << c.w << "x" << c.h;
    }
    PictureData tall{100, 200, std::vector<uint32_t>(20000, 0x102030)};
    const Bitmap thumb = MakeThumbnail(tall);
    EXPECT_EQ(thumb.Width(), 102);
    EXPECT_EQ(thumb.Height(), 82);
    EXPECT_EQ(thumb.Pixel(29, 40), ThumbTransparentRgb);  // outside the frame
    EXPECT_EQ(thumb.Pixel(30, 40), 0xFFC791u);            // frame at left - 1
    EXPECT_EQ(thumb.Pixel(31, 40), 0x102030u);            // picture from left = 31
    EXPECT_EQ(thumb.Pixel(70, 40), 0x102030u);
    EXPECT_EQ(thumb.Pixel(71, 40), 0xFFC791u);  // frame at half + 51
    const Bitmap empty = MakeThumbnail(PictureData{});
    EXPECT_EQ(empty.Width(), 102);
    EXPECT_EQ(empty.Height(), 82);
    EXPECT_EQ(empty.Pixel(50, 40), ThumbTransparentRgb);
}

}  // namespace
}  // namespace velmar
