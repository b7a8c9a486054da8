/*
 * Tests thumbnails that are read from, and stored in, a per-user thumbnail cache. Each cached PNG
 * is named from the picture's file URI and carries Thumb::URI and Thumb::MTime text.
 * LoadThumbnailPicture reuses a cached file while its stored mtime matches the picture. Otherwise
 * it decodes the picture again and stores the result, while smaller pictures are decoded at
 * quarter scale and never cached. MakeThumbnails builds a whole page and must match building each
 * thumbnail one at a time.
 */
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "display/ComponentStream.h"
#include "display/Jpeg.h"
#include "display/Png.h"
#include "records/PictureScan.h"
#include "records/ThumbnailCache.h"
#include "support/JpegWriter.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Red rises with x, green with y and blue stays 0x40. For w = 1600 and x = 800, red is 800 * 255 /
// 1600 = 127.
PictureData Gradient(int w, int h) {
    PictureData p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40);
    return p;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The name is a hash of the URI plus .png. The URI percent-encodes spaces, non-ASCII UTF-8 bytes
// and '#', and drops dot segments. An absolute cache base is used as it is, while a null or
// relative one falls back to the home folder's .cache. If both are empty, there is no folder.
TEST(ThumbnailCache, NamesAndPlacesThumbnailsAsTheDesktopDoes) {
    EXPECT_EQ(CachedThumbnailName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(FileUri("/tmp/my photos/été#1.jpg"), "file:///tmp/my%20photos/%C3%A9t%C3%A9%231.jpg");
    EXPECT_EQ(FileUri("/a/./b/../c.jpg"), "file:///a/c.jpg");
    EXPECT_EQ(ThumbnailCacheFolder("/x/cache", "/home/p"), "/x/cache/thumbnails/normal/");
    EXPECT_EQ(ThumbnailCacheFolder(nullptr, "/home/p"), "/home/p/.cache/thumbnails/normal/");
    EXPECT_EQ(ThumbnailCacheFolder("relative", "/home/p/"), "/home/p/.cache/thumbnails/normal/");
    EXPECT_EQ(ThumbnailCacheFolder("", ""), "");
}

struct ThumbnailCacheFixture : ::testing::Test {
    TempDir dir;
    // The cache lives inside the temporary folder, so the tests never touch the user's own
    // thumbnails.
    std::string cache = dir.Str() + "cache/thumbnails/normal/";
    std::string large = dir.Str() + "large.jpg";
    void SetUp() override { WriteFile(large, testing::EncodeJpeg(Gradient(1600, 1000), 85)); }
    std::string CacheFile() { return cache + CachedThumbnailName(FileUri(large)); }
    // Sets both the access and modification times to whole seconds. The ASSERT stops only this
    // helper, so a failure is still recorded.
    void SetMtime(const std::string& path, time_t seconds) {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
};

TEST_F(ThumbnailCacheFixture, LargePicturesAreStoredOnceAndReadBackWhileFresh) {
    // A fixed mtime makes the stored Thumb::MTime text predictable.
    SetMtime(large, 1700000000);
    const PictureData first = LoadThumbnailPicture(large, cache);
    // 1600x1000 scaled to width 128 gives 1000 * 128 / 1600 = 80 rows.
    EXPECT_EQ(first.width, 128);
    EXPECT_EQ(first.height, 80);
    ASSERT_TRUE(fs::exists(CacheFile()));
    struct stat info {};
    ASSERT_EQ(stat(CacheFile().c_str(), &info), 0);
    // The cache file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    PngTexts texts;
    const auto bytes = ReadWholeFile(CacheFile());
    // The no-op row callbacks mean only the PNG text chunks are collected.
    DecodePngRows(
        bytes.data(), bytes.size(), [](int, int) {}, [](const uint32_t*) {}, &texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::pair<std::string, std::string>("Thumb::URI", FileUri(large))),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::pair<std::string, std::string>("Thumb::MTime", "1700000000")),
              texts.end());

    // What a file manager left there is used as it is: a plain grey one.
    const PictureData grey{128, 80, std::vector<uint32_t>(128 * 80, 0x777777)};
    // A grey image with a matching URI and mtime is returned as it is, which proves the cache was
    // read and not regenerated.
    WriteFile(CacheFile(), EncodePng(grey, {{"Thumb::URI", FileUri(large)}, {"Thumb::MTime", "1700000000"}}));
    EXPECT_EQ(LoadThumbnailPicture(large, cache).pixels, grey.pixels);
    // The picture changed since: made again and stored over it.
    SetMtime(large, 1700000100);
    // The first call after the mtime change regenerates the thumbnail and rewrites the cache. The
    // next call reads that rewritten file.
    EXPECT_EQ(LoadThumbnailPicture(large, cache).pixels, first.pixels);
    EXPECT_EQ(LoadThumbnailPicture(large, cache).pixels, first.pixels);
    // A damaged cache file is no harm.
    WriteFile(CacheFile(), {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(LoadThumbnailPicture(large, cache).pixels, first.pixels);
    // Nor is a cache that cannot be written.
    EXPECT_EQ(LoadThumbnailPicture(large, dir.Str() + "large.jpg/not a folder/").pixels, first.pixels);
}

// rchar counts the bytes this process has read so far. The result is -1 when that line is absent.
long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST_F(ThumbnailCacheFixture, AFreshCachedThumbnailCostsTheHeaderNotThePhotograph) {
    // A photograph of a few megabytes, its thumbnail cached.
    PictureData noise = Gradient(3000, 2000);
    uint32_t seed = 7;
    // Linear congruential noise keeps the JPEG from compressing, so it passes 2 MiB.
    for (auto& pixel : noise.pixels) pixel = (seed = seed * 1664525u + 1013904223u) >> 8;
    const std::vector<uint8_t> jpeg = testing::EncodeJpeg(noise, 95);
    ASSERT_GT(jpeg.size(), size_t{2} << 20);
    WriteFile(large, jpeg);
    SetMtime(large, 1700000000);
    const PictureData first = LoadThumbnailPicture(large, cache);
    ASSERT_FALSE(first.Empty());
    const long before = BytesReadSoFar();
    EXPECT_EQ(LoadThumbnailPicture(large, cache).pixels, first.pixels);
    // Reading less than 256 KiB shows the cached PNG and the picture's header were enough, without
    // the whole photograph.
    EXPECT_LT(BytesReadSoFar() - before, 256 << 10);
}

TEST_F(ThumbnailCacheFixture, PicturesThatFitTheBoardKeepTheirQuarterSizeThumbnailsUncached) {
    const std::string small = dir.Str() + "small.jpg";
    const auto jpeg = testing::EncodeJpeg(Gradient(640, 480), 85);
    WriteFile(small, jpeg);
    // 640x480 at a quarter is 160x120, the same as decoding with factor 4, and no cache folder is
    // made for it.
    EXPECT_EQ(LoadThumbnailPicture(small, cache).pixels, DecodeJpegScaled(jpeg.data(), jpeg.size(), 4).pixels);
    EXPECT_FALSE(fs::exists(cache));
    // Too small for any puzzle, or not a picture: the empty frame.
    const std::string tiny = dir.Str() + "tiny.jpg";
    WriteFile(tiny, testing::EncodeJpeg(Gradient(60, 40), 85));
    // A 60x40 picture and a missing file both give an empty picture.
    EXPECT_TRUE(LoadThumbnailPicture(tiny, cache).Empty());
    EXPECT_TRUE(LoadThumbnailPicture(dir.Str() + "missing.jpg", cache).Empty());
}

TEST_F(ThumbnailCacheFixture, APageIsMadeInParallelWithTheSameThumbnailsInOrder) {
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i) {
        paths.push_back(dir.Str() + "p" + std::to_string(i) + ".jpg");
        WriteFile(paths.back(), testing::EncodeJpeg(Gradient(700 + 100 * i, 500 + 37 * i), 80));
    }
    paths.push_back(dir.Str() + "broken.jpg");
    // Only JPEG start markers: broken, yet it still takes its own place in the page.
    WriteFile(paths.back(), {0xFF, 0xD8, 0xFF, 0xE0});
    // With an empty cache path, the page must have one bitmap per path, in path order, pixel for
    // pixel equal to single builds.
    const std::vector<Bitmap> page = MakeThumbnails(paths, "");
    ASSERT_EQ(page.size(), paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        const Bitmap one = MakeThumbnail(LoadThumbnailPicture(paths[k], ""));
        ASSERT_EQ(page[k].Width(), one.Width());
        ASSERT_EQ(page[k].Height(), one.Height());
        for (int y = 0; y < one.Height(); ++y)
            for (int x = 0; x < one.Width(); ++x) ASSERT_EQ(page[k].Pixel(x, y), one.Pixel(x, y)) << k;
    }
}

}  // namespace
}  // namespace velmar
