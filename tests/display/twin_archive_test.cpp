// The sharp look's twin archives: read back exactly, and any damage, a file
// of another scale or twins of the wrong size leave the art without twins
// (the 1x art is drawn enlarged) instead of failing.
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/TwinArchive.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// An RGBA PNG of 0xAARRGGBB words (bytes B, G, R, A in memory).
Bytes ArgbPng(const std::vector<uint32_t>& words, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed.
    png_image_write_to_memory(&image, nullptr, &size, 0, words.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, words.data(), 0, nullptr));
    // The real write may be shorter than the size estimate, so the buffer is trimmed to the bytes
    // written.
    out.resize(size);
    return out;
}

// Appends the value little-endian, lowest byte first.
void U32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Entry {
    std::string name;
    int width, height;
    std::vector<uint32_t> pixels;
};

// A twin archive as the art scripts write it.
Bytes TwinFile(int scale, const std::vector<Entry>& entries) {
    // Layout: an 8-byte tag, then version, scale and entry count as 32-bit words (20 bytes). Each
    // entry is a name-length byte, the name, then width, height, PNG size and the PNG bytes.
    Bytes out{'V', 'E', 'L', 'M', 'A', 'R', 'T', 'W'};
    U32(out, 1);
    U32(out, static_cast<uint32_t>(scale));
    U32(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        out.push_back(static_cast<uint8_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        const Bytes png = ArgbPng(e.pixels, e.width, e.height);
        U32(out, static_cast<uint32_t>(e.width));
        U32(out, static_cast<uint32_t>(e.height));
        U32(out, static_cast<uint32_t>(png.size()));
        out.insert(out.end(), png.begin(), png.end());
    }
    return out;
}

// Pixels with every alpha from clear to opaque and distinct colours.
std::vector<uint32_t> Coverage(int width, int height) {
    std::vector<uint32_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.push_back(static_cast<uint32_t>((x * 255 / (width - 1)) << 24 | (y * 9 & 0xFF) << 16 | x << 8 | 0x33));
    return p;
}

// Two images of the art at 1x, "arrow" 4x3 and "dot" 2x2, and their twins at 2.
struct TwinArchive : ::testing::Test {
    testing::TempDir dir;
    TDXImageList list{nullptr};
    // Each twin is exactly twice its 1x image: 8 x 6 for the 4 x 3 arrow and 4 x 4 for the 2 x 2
    // dot.
    std::vector<Entry> twins{{"arrow", 8, 6, Coverage(8, 6)}, {"dot", 4, 4, Coverage(4, 4)}};

    void SetUp() override {
        for (auto [name, w, h] : {std::tuple{"arrow", 4, 3}, std::tuple{"dot", 2, 2}}) {
            TPictureCollectionItem& item = list.Items().Add();
            item.SetName(name);
            item.SetPicture(testing::FlatPicture(w, h, 0x804020));
        }
    }
    std::string Write(const Bytes& bytes) {
        // Every call writes the same path, so each write replaces the last file.
        const std::string path = (dir.Path() / "velmar-2x.twins").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Twins are looked up per scale, and Twin returns null when none was given at that scale.
    const SharpImage* TwinOf(const char* name) { return list.Items().Find(name).Twin(2); }
};

TEST_F(TwinArchive, EachImageGetsItsTwinWithItsCoverage) {
    const TwinLoad load = LoadTwins(list.Items(), Write(TwinFile(2, twins)), 2);
    EXPECT_EQ(load.given, 2);
    EXPECT_EQ(load.trouble, "");
    for (const Entry& e : twins) {
        const SharpImage* twin = TwinOf(e.name.c_str());
        ASSERT_NE(twin, nullptr) << e.name;
        EXPECT_EQ(twin->scale, 2);
        EXPECT_EQ(twin->width, e.width);
        EXPECT_EQ(twin->height, e.height);
        EXPECT_EQ(twin->pixels, e.pixels) << e.name;
    }
    // A twin loaded at scale 2 does not answer for another scale.
    EXPECT_EQ(list.Items().Find("arrow").Twin(3), nullptr);
}

TEST_F(TwinArchive, AnImageWithoutATwinOrATwinOfNoImageIsLeftOut) {
    // Now one twin names no image and the dot has no twin; neither counts as trouble.
    twins[1].name = "gone";
    const TwinLoad load = LoadTwins(list.Items(), Write(TwinFile(2, twins)), 2);
    EXPECT_EQ(load.given, 1);
    EXPECT_EQ(load.trouble, "");
    EXPECT_NE(TwinOf("arrow"), nullptr);
    EXPECT_EQ(TwinOf("dot"), nullptr);
}

TEST_F(TwinArchive, AMissingFileGivesNoTwinsAndNoTrouble) {
    // The path is never written, so the file does not exist.
    const TwinLoad load = LoadTwins(list.Items(), (dir.Path() / "velmar-2x.twins").string(), 2);
    EXPECT_EQ(load.given, 0);
    EXPECT_EQ(load.trouble, "");
    EXPECT_EQ(TwinOf("arrow"), nullptr);
}

TEST_F(TwinArchive, ATwinNotTwiceItsImageIsRefusedAndTold) {
    // A 10 x 6 twin at scale 2 implies a 5 x 3 image. Only that twin is refused; the other is
    // still given, unlike a damaged file, which gives none.
    twins[0] = {"arrow", 10, 6, Coverage(10, 6)};  // 5x3 at 2x, the image is 4x3
    const TwinLoad load = LoadTwins(list.Items(), Write(TwinFile(2, twins)), 2);
    EXPECT_EQ(load.given, 1);
    EXPECT_NE(load.trouble.find("1 images are not 2 times"), std::string::npos) << load.trouble;
    EXPECT_EQ(TwinOf("arrow"), nullptr);
    EXPECT_NE(TwinOf("dot"), nullptr);
}

TEST_F(TwinArchive, ADamagedFileGivesNoTwinAtAll) {
    const Bytes good = TwinFile(2, twins);
    // Where the first entry's fields are: after the 20-byte header, a length
    // byte and "arrow".
    const size_t width = 20 + 1 + 5, pngSize = width + 8, png = pngSize + 4;
    const std::string text(good.begin(), good.end());
    // The search starts at the first PNG so that flipping a byte there damages the compressed
    // image data.
    const size_t idat = text.find("IDAT", png);
    ASSERT_NE(idat, std::string::npos);
    const auto put = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
    };
    // The size cases break different rules. Width 6 disagrees with the 8-wide PNG, 7 cannot be
    // halved at scale 2, and 60000 x 60000 is 3.6 billion pixels. A count of 3 exceeds the two
    // entries the file holds.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"another header", [](Bytes& b) { b[0] = 'X'; }},
        {"another version", [&](Bytes& b) { put(b, 8, 2); }},
        {"another scale", [&](Bytes& b) { put(b, 12, 3); }},
        {"more images than the file holds", [&](Bytes& b) { put(b, 16, 3); }},
        {"an absurd image count", [&](Bytes& b) { put(b, 16, 0xFFFFFFFF); }},
        {"cut in the header", [](Bytes& b) { b.resize(14); }},
        {"cut in a PNG", [](Bytes& b) { b.resize(b.size() - 10); }},
        {"bytes after the last image", [](Bytes& b) { b.push_back(0); }},
        {"a PNG size beyond the file", [&](Bytes& b) { put(b, pngSize, 0x7FFFFFFF); }},
        {"an entry size not its PNG's", [&](Bytes& b) { put(b, width, 6); }},
        {"a size not a multiple of the scale", [&](Bytes& b) { put(b, width, 7); }},
        {"a size of nothing", [&](Bytes& b) { put(b, width, 0); }},
        {"more pixels than a picture may decode", [&](Bytes& b) { put(b, width, 60000), put(b, width + 4, 60000); }},
        {"a damaged PNG", [&](Bytes& b) { b[idat + 6] ^= 0x5A; }},
        {"not a PNG", [&](Bytes& b) { b[png + 1] = 'J'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.change(bytes);
        // A separate list per case keeps a twin given by one case from hiding another case's
        // failure.
        TDXImageList fresh{nullptr};
        for (auto [name, w, h] : {std::tuple{"arrow", 4, 3}, std::tuple{"dot", 2, 2}}) {
            TPictureCollectionItem& item = fresh.Items().Add();
            item.SetName(name);
            item.SetPicture(testing::FlatPicture(w, h, 0x804020));
        }
        const TwinLoad load = LoadTwins(fresh.Items(), Write(bytes), 2);
        EXPECT_EQ(load.given, 0);
        EXPECT_NE(load.trouble, "");
        EXPECT_EQ(fresh.Items().Find("arrow").Twin(2), nullptr);
        EXPECT_EQ(fresh.Items().Find("dot").Twin(2), nullptr);
    }
}

TEST_F(TwinArchive, AFileTooLargeOrNotAFileIsToldWithoutReadingIt) {
    const std::string big = (dir.Path() / "big.twins").string();
    { std::ofstream(big, std::ios::binary).put('V'); }
    // The file is 256 MiB plus one byte, extended without writing, so the size alone must trigger
    // the refusal.
    fs::resize_file(big, (size_t{256} << 20) + 1);  // sparse: nothing is written
    TwinLoad load = LoadTwins(list.Items(), big, 2);
    EXPECT_EQ(load.given, 0);
    EXPECT_NE(load.trouble.find("too large"), std::string::npos) << load.trouble;
    // The path is the directory itself, which cannot be read as a file.
    load = LoadTwins(list.Items(), dir.Str(), 2);
    EXPECT_EQ(load.given, 0);
    EXPECT_NE(load.trouble, "");
}

}  // namespace
}  // namespace velmar
