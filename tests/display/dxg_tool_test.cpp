// The archive tool end to end: pack from PNG files, then list, extract and sheet.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "display/DXDraw.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/Png.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

// Each test runs the built velmar-dxg binary in its own temporary directory and reads back what it
// printed; the whole test is skipped when the binary is absent.
struct DisplayDxgTool : ::testing::Test {
    fs::path dir;
    std::string tool = std::string(VELMAR_BIN_DIR) + "/velmar-dxg";

    void SetUp() override {
        // GTEST_SKIP here ends SetUp before dir is set, so the test body never runs and TearDown
        // sees an empty path and removes nothing.
        if (!fs::exists(tool)) GTEST_SKIP() << "velmar-dxg not built";
        // The process id in the name keeps test processes running at once from sharing or deleting
        // each other's files.
        dir = fs::temp_directory_path() / ("velmar-dxg-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    // Runs the tool; returns its exit status and its standard output.
    int Run(const std::string& args, std::string* out = nullptr) {
        const fs::path log = dir / "stdout.txt";
        // Standard error goes into the same file, so out carries error messages as well as
        // listings; later tests search it for "damaged", "scale" or "Cannot open file". Each run
        // overwrites the previous log, and the status is only compared with zero.
        const int status = std::system((tool + " " + args + " > " + log.string() + " 2>&1").c_str());
        if (out) {
            // The file is read after std::system has returned, so it holds the tool's complete
            // output.
            std::ifstream in(log);
            out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return status;
    }
};

TEST_F(DisplayDxgTool, PackListExtractSheetRoundTrip) {
    const PictureData logo = testing::GradientPicture(30, 20);
    // A 92x4 sheet cut into 4x4 patterns gives the 23 patterns the listing must report.
    const PictureData sheet = testing::GradientPicture(23 * 4, 4);
    WritePng((dir / "logo.png").string(), logo);
    WritePng((dir / "anim.png").string(), sheet);
    // A comment line and a blank line precede the entries, so the packer must pass over both; the
    // first entry gives a key, the second a pattern size and no transparency.
    std::ofstream(dir / "images.txt") << "# test archive\n\n"
                                         "image velmar4000 logo.png key=255,0,255\n"
                                         "image piece01 anim.png pattern=4x4 transparent=no\n";
    const std::string archive = (dir / "velmar.dxg").string();
    std::string out;
    ASSERT_EQ(Run("pack " + (dir / "images.txt").string() + " " + archive, &out), 0) << out;

    ASSERT_EQ(Run("list " + archive, &out), 0) << out;
    EXPECT_NE(out.find("0 velmar4000 TDIB 30x20 pattern=30x20 patterns=1 transparent=yes key=255,0,255"),
              std::string::npos)
        << out;
    // The second entry gave no key, so it lists with key 0,0,0.
    EXPECT_NE(out.find("1 piece01 TDIB 92x4 pattern=4x4 patterns=23 transparent=no key=0,0,0"), std::string::npos)
        << out;

    ASSERT_EQ(Run("extract " + archive + " " + (dir / "out").string(), &out), 0) << out;
    // Extraction names each file after its image, and its pixels must match the packed source
    // exactly.
    EXPECT_EQ(ReadPng((dir / "out" / "velmar4000.png").string()).pixels, logo.pixels);
    EXPECT_EQ(ReadPng((dir / "out" / "piece01.png").string()).pixels, sheet.pixels);

    ASSERT_EQ(Run("sheet " + archive + " " + (dir / "sheet.png").string(), &out), 0) << out;
    // The sheet is only required to be wider than two logos side by side.
    EXPECT_GT(ReadPng((dir / "sheet.png").string()).width, 2 * 30);

    // The archive loads into an image list and draws as the PNG, in 565.
    testing::FakePlatform platform;
    TDXDraw display(platform);
    TDXImageList list(&display);
    display.Initialize();
    list.Items().LoadFromFile(archive);
    // The name is packed in lower case and looked up with a capital, so this lookup ignores case.
    auto& item = list.Items().Find("Velmar4000");
    // key=255,0,255 from the manifest comes back as 0xFF00FF.
    EXPECT_EQ(item.TransparentColor(), 0xFF00FFu);
    TDirectDrawSurface dst;
    dst.SetSize(30, 20);
    item.Draw(dst, 0, 0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(dst.Pixel(x, y), RgbTo565(logo.At(x, y))) << x << "," << y;
}

TEST_F(DisplayDxgTool, ListsTheSharpTwinsOfTheBuiltArt) {
    // The twins file is read from the directory named by VELMAR_GAME_DIR.
    const std::string twins = (fs::path(VELMAR_GAME_DIR) / "velmar-2x.twins").string();
    std::string out;
    ASSERT_EQ(Run("list " + twins, &out), 0) << out;
    // The pointer, 20x26 at 1x, with soft edges.
    const size_t at = out.find(" mouse 40x52 scale=2 partly-covered=");
    ASSERT_NE(at, std::string::npos) << out;
    // Reads the number after "covered=" that follows the mouse entry and requires it to exceed 20.
    EXPECT_GT(std::stoi(out.substr(out.find('=', out.find("covered", at)) + 1)), 20);
    // Five images announced, none there.
    const char cut[] = "VELMARTW\x01\0\0\0\x02\0\0\0\x05\0\0\0";
    // Subtracting one from sizeof drops the array's terminating null, so only the listed bytes
    // reach the file.
    std::ofstream(dir / "cut.twins", std::ios::binary).write(cut, sizeof cut - 1);
    EXPECT_NE(Run("list " + (dir / "cut.twins").string(), &out), 0);
    EXPECT_NE(out.find("damaged"), std::string::npos) << out;
    // A file of scale 0 is refused, not divided by.
    const char none[] = "VELMARTW\x01\0\0\0\0\0\0\0\x01\0\0\0\x01x\x02\0\0\0\x02\0\0\0\0\0\0\0";
    std::ofstream(dir / "none.twins", std::ios::binary).write(none, sizeof none - 1);
    EXPECT_NE(Run("list " + (dir / "none.twins").string(), &out), 0);
    EXPECT_NE(out.find("scale"), std::string::npos) << out;
}

TEST_F(DisplayDxgTool, ManifestErrorsNameTheLine) {
    // The entry names a PNG that does not exist, and the error must name that file.
    std::ofstream(dir / "bad.txt") << "image a missing.png\n";
    std::string out;
    EXPECT_NE(Run("pack " + (dir / "bad.txt").string() + " " + (dir / "x.dxg").string(), &out), 0);
    EXPECT_NE(out.find("missing.png"), std::string::npos) << out;
    std::ofstream(dir / "bad2.txt") << "\nimage a a.png pattern=4\n";
    EXPECT_NE(Run("pack " + (dir / "bad2.txt").string() + " " + (dir / "x.dxg").string(), &out), 0);
    EXPECT_NE(out.find("bad2.txt:2: bad pattern"), std::string::npos) << out;
    // Neither failed pack leaves an archive behind.
    EXPECT_FALSE(fs::exists(dir / "x.dxg"));
    EXPECT_NE(Run("list " + (dir / "nothing.dxg").string(), &out), 0);
    EXPECT_NE(out.find("Cannot open file"), std::string::npos) << out;
}

}  // namespace
}  // namespace velmar
