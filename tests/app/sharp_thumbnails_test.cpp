// The new-game screen's thumbnails in the sharp look: each one drawn from a
// twin made from the picture itself at the render scale, never scaled up
// from the small thumbnail.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "app/MainForm.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "drive/ScriptRunner.h"
#include "drive/StateDump.h"
#include "records/PictureScan.h"
#include "records/ThumbnailCache.h"
#include "support/JpegWriter.h"
#include "support/MenuTestGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

int Ch(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// A smooth photograph large enough to have its thumbnail made on the
// worker's threads.
std::vector<uint8_t> GradientPhotograph(int w, int h) {
    PictureData p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | (255 - x * 255 / w));
    return testing::EncodeJpeg(p, 95);
}

// A game at `scale` showing the new-game screen of a small picture, a
// photograph, a photograph whose small thumbnail is cached already, and a
// file that is no picture, with every thumbnail made.
struct ThumbnailsShown {
    TempDir dir;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ScriptRunner> runner;

    explicit ThumbnailsShown(int scale) {
        const fs::path game{VELMAR_GAME_DIR};
        for (const char* name : {"velmar.dxg", "sounds.dxg", "fonts", "Music"})
            fs::create_symlink(game / name, dir.Path() / name);
        fs::copy_file(game / "velmar.cfg", dir.Path() / "velmar.cfg");
        fs::create_directory(dir.Path() / "Images");
        fs::copy_file(game / "Images" / "Balloons.jpg", dir.Path() / "Images" / "a balloons.jpg");
        const std::vector<uint8_t> photo = GradientPhotograph(1600, 1200);
        EXPECT_GT(uint64_t{1600} * 1200, ThumbnailInBackgroundPixels);
        for (const char* name : {"b photo.jpg", "c photo.jpg"})
            std::ofstream(dir.Path() / "Images" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
        std::ofstream(dir.Path() / "Images" / "d broken.jpg") << "no picture";

        platform = std::make_unique<HeadlessPlatform>(dir.Str() + "fonts");
        platform->SetScreenScale(scale);
        platform->SetTime(1000);
        form = std::make_unique<TMainForm>(*platform, FormOptions{dir.Str(), 8, true});
        form->FormCreate();
        // The second photograph's small thumbnail is in the cache already.
        const std::string cache = dir.Str() + "cache/";
        fs::create_directory(cache);
        form->shell.ThumbnailCacheFolder = cache;
        EXPECT_EQ(LoadThumbnailPicture(dir.Str() + "Images/c photo.jpg", cache).width, CachedThumbnailSide);
        EXPECT_FALSE(fs::is_empty(cache));
        runner = std::make_unique<ScriptRunner>(*platform, *form, 16);
        std::istringstream steps("key Escape\nwait 1500\nclick 400 240\nwait 300\n");
        runner->Run(steps);
        for (int i = 0; i < 60000 && (form->menu.Thumbnails.size() < 4 || CollectThumbnails(*form)); ++i) {
            testing::RunFrame(*form, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        testing::RunFrame(*form, 10);
    }
    const TPictureCollectionItem& Thumbnail(size_t k) {
        return form->artImages->Items().Items(form->menu.Thumbnails[k]);
    }
};

TEST(SharpThumbnails, EachThumbnailHasATwinAtTheScaleThatIsItFiner) {
    ThumbnailsShown shown(2);
    ASSERT_EQ(shown.form->display->RenderScale(), 2);
    ASSERT_EQ(shown.form->menu.Thumbnails.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(shown.form->menu.PictureList[k]);
        ASSERT_GE(shown.form->menu.Thumbnails[k], 0);
        const TPictureCollectionItem& item = shown.Thumbnail(k);
        const PictureData& thumb = item.Picture();
        const SharpImage* twin = item.Twin(2);
        ASSERT_NE(twin, nullptr);
        ASSERT_EQ(twin->width, 2 * thumb.width);
        ASSERT_EQ(twin->height, 2 * thumb.height);
        // Each 2 x 2 block of the twin averages to its thumbnail pixel: the
        // see-through border stays see-through and the frame keeps its
        // colour exactly; the picture agrees to within the finer detail.
        int keyWrong = 0, frameWrong = 0, far = 0;
        double difference = 0;
        int picturePixels = 0;
        for (int y = 0; y < thumb.height; ++y) {
            for (int x = 0; x < thumb.width; ++x) {
                const uint32_t one = thumb.At(x, y) & 0xFFFFFF;
                int sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const uint32_t p = twin->At(2 * x + dx, 2 * y + dy);
                        for (int c = 0; c < 4; ++c) sum[c] += Ch(p, 24 - 8 * c);
                    }
                if (one == ThumbTransparentRgb) {
                    keyWrong += sum[0] != 0;
                    continue;
                }
                if (sum[0] != 4 * 255) {
                    ++frameWrong;
                    continue;
                }
                const bool frame =
                    one == 0xFFC791 && (y == 0 || y == thumb.height - 1 || x == 0 || x == thumb.width - 1 ||
                                        (thumb.At(x - 1, y) & 0xFFFFFF) == ThumbTransparentRgb ||
                                        (thumb.At(x + 1, y) & 0xFFFFFF) == ThumbTransparentRgb);
                int worst = 0;
                for (int c = 1; c < 4; ++c) {
                    const int d = std::abs((sum[c] + 2) / 4 - Ch(one, 24 - 8 * c));
                    worst = std::max(worst, d);
                    if (!frame) difference += d;
                }
                if (frame) {
                    frameWrong += worst != 0;
                } else {
                    ++picturePixels;
                    far += worst > 48;
                }
            }
        }
        EXPECT_EQ(keyWrong, 0);
        EXPECT_EQ(frameWrong, 0);
        if (k == 3) {
            EXPECT_EQ(picturePixels, 0);  // the empty frame of a file that is no picture
            continue;
        }
        ASSERT_GT(picturePixels, 1000);
        EXPECT_LT(difference / (3.0 * picturePixels), k == 0 ? 4.0 : 1.5);
        EXPECT_LT(far, picturePixels / 50);
    }
    // The photograph cached small is as sharp as the one decoded afresh.
    EXPECT_EQ(shown.Thumbnail(1).Twin(2)->pixels, shown.Thumbnail(2).Twin(2)->pixels);
    EXPECT_EQ(shown.Thumbnail(1).Picture().pixels, shown.Thumbnail(2).Picture().pixels);

    // None of them is left for the presenter to scale up.
    const std::string dump = DumpState(*shown.form).Text();
    const size_t at = dump.find("\"Untwinned\":[");
    ASSERT_NE(at, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(at, dump.find(']', at) - at).find("(102x"), std::string::npos) << dump;
}

// The classic look makes no twins and the same thumbnails.
TEST(SharpThumbnails, TheClassicLookMakesTheSameThumbnailsWithoutTwins) {
    ThumbnailsShown classic(1);
    ThumbnailsShown sharp(2);
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_GE(classic.form->menu.Thumbnails[k], 0);
        EXPECT_EQ(classic.Thumbnail(k).Twin(2), nullptr);
        EXPECT_EQ(classic.Thumbnail(k).Picture().pixels, sharp.Thumbnail(k).Picture().pixels) << k;
    }
}

TEST(SharpThumbnails, ATwinWhoseSizesDisagreeIsRefused) {
    const Bitmap thumb = MakeThumbnail(PictureData{200, 100, std::vector<uint32_t>(200 * 100, 0x123456)});
    const ThumbSize size = ThumbnailSize(200, 100);
    const PictureData fits{size.W / 2 * 4, size.H * 2, std::vector<uint32_t>(size_t(size.W / 2 * 4) * size.H * 2)};
    EXPECT_NE(MakeSharpThumbnail(thumb.Picture(), fits, 2), nullptr);
    EXPECT_THROW(MakeSharpThumbnail(thumb.Picture(), fits, 1), std::invalid_argument);
    EXPECT_THROW(MakeSharpThumbnail(thumb.Picture(), fits, 3), std::invalid_argument);
    const PictureData shorter{fits.width, fits.height - 2,
                              std::vector<uint32_t>(size_t(fits.width) * (fits.height - 2))};
    EXPECT_THROW(MakeSharpThumbnail(thumb.Picture(), shorter, 2), std::invalid_argument);
}

}  // namespace
}  // namespace velmar
