// The game's art as the build makes it: the classic archive exactly as it
// always was, and beside it a sharp twin of every image at 2, 3 and 4 times
// its size, drawn from the art's geometry rather than enlarged.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "display/ImageList.h"
#include "display/TwinArchive.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

const fs::path kGame{VELMAR_GAME_DIR};

uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TEST(BuiltArt, TheClassicArchiveIsTheOneTheGameAlwaysHad) {
    std::ifstream in(kGame / "velmar.dxg", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // velmar.dxg as built before the art had twins; any change of a pixel,
    // an image or its order changes it.
    EXPECT_EQ(bytes.size(), 4324740u);
    EXPECT_EQ(Fnv1a64(bytes), 0x9c8d6794e723470cull);
}

struct BuiltTwins : ::testing::TestWithParam<int> {
    TDXImageList list{nullptr};
    void SetUp() override {
        list.Items().LoadFromFile((kGame / "velmar.dxg").string());
        const int k = GetParam();
        const TwinLoad load = LoadTwins(list.Items(), (kGame / TwinArchiveName(k)).string(), k);
        ASSERT_EQ(load.trouble, "");
        ASSERT_EQ(load.given, list.Items().Count());
    }
};

TEST_P(BuiltTwins, EveryImageHasATwinOfKTimesItsSizeAndCells) {
    const int k = GetParam();
    for (int i = 0; i < list.Items().Count(); ++i) {
        const TPictureCollectionItem& item = list.Items()[i];
        SCOPED_TRACE(item.Name());
        const SharpImage* twin = item.Twin(k);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->width, k * item.Picture().width);
        EXPECT_EQ(twin->height, k * item.Picture().height);
        EXPECT_EQ(twin->pixels.size(), static_cast<size_t>(twin->width) * twin->height);
        // An animation sheet's cells, k times as large, as many as at 1x.
        if (item.PatternWidth() != 0) {
            EXPECT_EQ(twin->width % (k * item.Width()), 0);
            EXPECT_EQ(twin->height % (k * item.Height()), 0);
        }
        for (int s = 2; s <= MaxRenderScale; ++s) {
            if (s != k) {
                EXPECT_EQ(item.Twin(s), nullptr);
            }
        }
    }
}

// The alpha of a picture (0xAARRGGBB words).
std::vector<double> Alpha(const SharpImage& image) {
    std::vector<double> a;
    for (uint32_t p : image.pixels) a.push_back(p >> 24);
    return a;
}

// How wide the picture's edges are, in pixels: the pixels partly covered (10%
// to 90%) per pixel of edge length, the length being the summed alpha
// gradient over 255, which blurring an edge does not change.
double EdgeWidth(const std::vector<double>& a, int w, int h) {
    double length = 0;
    int partial = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = a[static_cast<size_t>(y) * w + x];
            if (v > 25.5 && v < 229.5) ++partial;
            if (x + 1 < w && y + 1 < h)
                length +=
                    std::hypot(a[static_cast<size_t>(y) * w + x + 1] - v, a[static_cast<size_t>(y + 1) * w + x] - v);
        }
    return length > 0 ? partial / (length / 255.0) : 0;
}

// What enlarging the 1x art would give: the twin brought down to 1x by
// averaging, then up again by k with a bilinear filter.
std::vector<double> EnlargedFromOneX(const std::vector<double>& a, int w, int h, int k) {
    const int sw = w / k, sh = h / k;
    std::vector<double> small(static_cast<size_t>(sw) * sh, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            small[static_cast<size_t>(y / k) * sw + x / k] += a[static_cast<size_t>(y) * w + x] / (k * k);
    std::vector<double> out(a.size());
    const auto at = [&](int x, int y) {
        return small[static_cast<size_t>(std::clamp(y, 0, sh - 1)) * sw + std::clamp(x, 0, sw - 1)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sx = (x + 0.5) / k - 0.5, sy = (y + 0.5) / k - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            out[static_cast<size_t>(y) * w + x] = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                                  (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        }
    return out;
}

TEST_P(BuiltTwins, EdgesAreAboutOnePixelWideWhereAnEnlargementBlursThem) {
    const int k = GetParam();
    // Art with hard outlines: the pointers, the selection arrows, the
    // turning pieces and the sparkles.
    for (const char* name : {"mouse", "mousehint", "mouseleft", "mouseright", "sageata01", "sageata02", "piece01",
                             "piece03", "finished01"}) {
        SCOPED_TRACE(name);
        const SharpImage* twin = list.Items().Find(name).Twin(k);
        ASSERT_NE(twin, nullptr);
        const std::vector<double> a = Alpha(*twin);
        EXPECT_LT(EdgeWidth(a, twin->width, twin->height), 1.3);
        EXPECT_GT(EdgeWidth(EnlargedFromOneX(a, twin->width, twin->height, k), twin->width, twin->height), 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, BuiltTwins, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace velmar
