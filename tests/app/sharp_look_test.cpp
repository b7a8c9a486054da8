// The sharp look against the classic one: the same game, played the same
// way on a screen twice the board's size, must show the same picture, only
// finer. The tour is tests/data/sharp/tour.drive (its shots are the pictures
// in docs/sharp/).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <sys/wait.h>

#include "app/MainForm.h"
#include "display/Color565.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Png.h"
#include "display/SharpFrame.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "drive/StateDump.h"
#include "records/SettingsFile.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TempDir;

// A game folder with the real archives and fonts and two pictures.
void MakeGameFolder(const fs::path& dir) {
    const fs::path game{VELMAR_GAME_DIR};
    for (const char* name : {"velmar.dxg", "sounds.dxg", "fonts", "Music"}) fs::create_symlink(game / name, dir / name);
    fs::create_directory(dir / "Images");
    for (const char* name : {"Balloons.jpg", "Lighthouse.jpg"})
        fs::copy_file(game / "Images" / name, dir / "Images" / name);
    fs::copy_file(game / "velmar.cfg", dir / "velmar.cfg");
}

// A game on a headless screen of `scale` times the board.
struct Session {
    TempDir dir;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ScriptRunner> runner;

    explicit Session(int scale, const std::string& settings = "") {
        MakeGameFolder(dir.Path());
        if (!settings.empty()) std::ofstream(dir.Path() / SettingsFileName) << settings;
        platform = std::make_unique<HeadlessPlatform>(dir.Str() + "fonts");
        platform->SetScreenScale(scale);
        platform->SetTime(1000);
        form = std::make_unique<TMainForm>(*platform, FormOptions{dir.Str(), 8, true});
        form->FormCreate();
        runner = std::make_unique<ScriptRunner>(*platform, *form, 16);
        RegisterPlaySteps(*runner);
    }
    void Steps(const std::string& script) {
        std::istringstream in(script);
        runner->Run(in);
    }
};

int Ch(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Where the sharp frame, each k x k block averaged, leaves the range of
// colours the classic frame has around the same pixel (its 3x3
// neighbourhood, widened by the tolerance): something drawn in the wrong
// place, missing, or in another colour.
struct Comparison {
    int outside = 0;
    int firstX = -1, firstY = -1;
    double meanDifference = 0;
};

Comparison CompareReduced(const std::vector<uint16_t>& classic, const std::vector<uint32_t>& sharp, int k) {
    constexpr int kW = 800, kH = 600, kTolerance = 24;
    Comparison c;
    double sum = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int reduced[3] = {0, 0, 0};
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    const uint32_t p = sharp[static_cast<size_t>(y * k + j) * (kW * k) + x * k + i];
                    for (int ch = 0; ch < 3; ++ch) reduced[ch] += Ch(p, 16 - 8 * ch);
                }
            bool inside = true;
            for (int ch = 0; ch < 3; ++ch) {
                const int value = (reduced[ch] + k * k / 2) / (k * k);
                int lo = 255, hi = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, kW - 1), ny = std::clamp(y + dy, 0, kH - 1);
                        const int v = Ch(Rgb565ToRgb(classic[static_cast<size_t>(ny) * kW + nx]), 16 - 8 * ch);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                if (value < lo - kTolerance || value > hi + kTolerance) inside = false;
                sum += std::abs(value - Ch(Rgb565ToRgb(classic[static_cast<size_t>(y) * kW + x]), 16 - 8 * ch));
            }
            if (!inside && c.outside++ == 0) {
                c.firstX = x;
                c.firstY = y;
            }
        }
    c.meanDifference = sum / (kW * kH * 3);
    return c;
}

// The tour, cut at its shots: the steps up to each shot, and its name.
std::vector<std::pair<std::string, std::string>> TourParts() {
    std::ifstream in(std::string(VELMAR_TEST_DATA_DIR) + "/sharp/tour.drive");
    std::vector<std::pair<std::string, std::string>> parts;
    std::string steps, line;
    while (std::getline(in, line)) {
        if (line.rfind("shot ", 0) == 0) {
            parts.emplace_back(steps, line.substr(5));
            steps.clear();
        } else {
            steps += line + "\n";
        }
    }
    return parts;
}

TEST(SharpLook, EveryScreenOfTheTourIsTheClassicPictureOnlyFiner) {
    const auto parts = TourParts();
    ASSERT_GE(parts.size(), 6u);
    Session classic(1), sharp(2);
    ASSERT_EQ(classic.form->display->Sharp(), nullptr);
    ASSERT_NE(sharp.form->display->Sharp(), nullptr);
    for (const auto& [steps, name] : parts) {
        classic.Steps(steps);
        sharp.Steps(steps);
        ASSERT_FALSE(classic.platform->LastPresentSharp());
        ASSERT_TRUE(sharp.platform->LastPresentSharp()) << name;
        ASSERT_EQ(sharp.platform->SharpFrameWidth(), 1600);
        ASSERT_EQ(sharp.platform->SharpFrameHeight(), 1200);
        // The game itself is the same in both looks.
        ASSERT_EQ(classic.form->shell.CurrentScreen, sharp.form->shell.CurrentScreen) << name;
        const Comparison c = CompareReduced(classic.platform->LastFrame(), sharp.platform->LastSharpFrame(), 2);
        // Letters of the face at twice the points run a pixel wider or
        // narrower here and there; a missing or misplaced image leaves
        // thousands of pixels out.
        EXPECT_LE(c.outside, 100) << name << ": first at (" << c.firstX << ", " << c.firstY << ")";
        EXPECT_LT(c.meanDifference, 3.0) << name;
        std::cout << name << ": " << c.outside << " outside, mean " << c.meanDifference << "\n";
    }
    EXPECT_EQ(sharp.form->display->WronglyUnchangedFrames(), 0);
}

TEST(SharpLook, TheSettingChoosesTheLookOnceAtStart) {
    struct Case {
        const char* settings;
        int screenScale;
        int renderScale;
    };
    for (const Case& c :
         {Case{"", 3, 3}, Case{"look = sharp\n", 2, 2}, Case{"look = classic\n", 2, 1}, Case{"look = sharp\n", 1, 1}}) {
        Session session(c.screenScale, c.settings);
        EXPECT_EQ(session.form->display->RenderScale(), c.renderScale) << c.settings << c.screenScale;
        session.Steps("frames 3\n");
        EXPECT_EQ(session.platform->LastPresentSharp(), c.renderScale > 1);
        if (c.renderScale > 1) {
            EXPECT_EQ(session.platform->SharpFrameWidth(), 800 * c.renderScale);
        }
    }
}

// An image of k times the picture's size, each pixel repeated (the key
// uncovered), as the art's own twins will be.
SharpImagePtr BlockTwin(const TPictureCollectionItem& item, int k) {
    const PictureData& p = item.Picture();
    const uint32_t key = ColorToRgb(item.TransparentColor());
    auto twin = std::make_shared<SharpImage>();
    twin->scale = k;
    twin->width = p.width * k;
    twin->height = p.height * k;
    twin->pixels.resize(static_cast<size_t>(twin->width) * twin->height);
    for (int y = 0; y < twin->height; ++y)
        for (int x = 0; x < twin->width; ++x) {
            const uint32_t rgb = p.At(x / k, y / k);
            twin->At(x, y) = item.Transparent() && RgbTo565(rgb) == RgbTo565(key) ? 0 : 0xFF000000u | rgb;
        }
    return twin;
}

TEST(SharpLook, TheDumpNamesTheArtDrawnWithoutATwinAndNoOther) {
    Session sharp(2);
    TPictureCollection& art = sharp.form->artImages->Items();
    for (int i = 0; i < art.Count(); ++i) {
        if (art[i].Name() == "mouse") continue;
        ASSERT_TRUE(art[i].SetTwin(BlockTwin(art[i], 2))) << art[i].Name();
    }
    sharp.Steps("key Escape\nwait 1500\n");
    const std::string dump = DumpState(*sharp.form).Text();
    const size_t at = dump.find("\"Untwinned\":[");
    ASSERT_NE(at, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(at, dump.find(']', at) - at + 1), "\"Untwinned\":[\"mouse\"]");
}

// The driver at --scale: shots at k times the board, the screen checked at
// k, and the dump naming the images that had no twin.
TEST(SharpLook, TheDriverPlaysAtTheScaleItIsGiven) {
    TempDir dir;
    MakeGameFolder(dir.Path());
    std::ofstream(dir.Str() + "script.txt")
        << "key Escape\nwait 1500\nshot " << dir.Str() << "s.png\ndump " << dir.Str() << "d.json\n";
    const auto drive = [&](const std::string& options) {
        const std::string command = std::string(VELMAR_BIN_DIR) + "/velmar-drive --seed 3 " + options + " " +
                                    dir.Str() + " " + dir.Str() + "script.txt 2>" + dir.Str() + "stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const char* bad : {"--scale 0", "--scale 5", "--scale x", "--scale"}) EXPECT_EQ(drive(bad), 1) << bad;

    ASSERT_EQ(drive("--scale 2 --check-screen"), 0) << ReadAll(dir.Path() / "stderr.txt");
    const PictureData shot = ReadPng(dir.Str() + "s.png");
    EXPECT_EQ(shot.width, 1600);
    EXPECT_EQ(shot.height, 1200);
    const std::string dump = ReadAll(dir.Path() / "d.json");
    EXPECT_NE(dump.find("\"RenderScale\":2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Untwinned\":["), std::string::npos) << dump;

    ASSERT_EQ(drive("--check-screen"), 0) << ReadAll(dir.Path() / "stderr.txt");
    EXPECT_EQ(ReadPng(dir.Str() + "s.png").width, 800);
    EXPECT_EQ(ReadAll(dir.Path() / "d.json").find("RenderScale"), std::string::npos);
}

}  // namespace
}  // namespace velmar
