// The game started in the sharp look hands its art the twins of its render
// scale from the game folder; a missing or damaged twin archive leaves the
// art without them and the game plays on.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestGame;

struct SharpArt : ::testing::Test {
    TempDir dir;
    const fs::path game{VELMAR_GAME_DIR};
    std::unique_ptr<TestGame> session;
    std::string notice;  // what the start showed

    void SetUp() override {
        for (const char* name : {"velmar.dxg", "sounds.dxg", "fonts", "Music", "velmar-3x.twins"})
            fs::create_symlink(game / name, dir.Path() / name);
        fs::copy_file(game / "velmar.cfg", dir.Path() / "velmar.cfg");
    }
    void Twins2x(const std::string& bytes) { std::ofstream(dir.Path() / "velmar-2x.twins", std::ios::binary) << bytes; }
    // Starts at render scale k and plays through the intro to the main menu.
    void Start(int k) {
        session = std::make_unique<TestGame>(dir.Str(), 5, false);
        session->form->display->SetRenderScale(k);
        session->form->FormCreate();
        notice = session->form->notice.Line;
        session->Frames(200, 16);
        EXPECT_TRUE(session->platform.Errors().empty());
    }
    TPictureCollection& Art() { return session->form->artImages->Items(); }
    int WithTwin(int k) {
        int n = 0;
        for (int i = 0; i < Art().Count(); ++i) n += Art()[i].Twin(k) != nullptr;
        return n;
    }
};

TEST_F(SharpArt, OnlyTheTwinsOfTheRenderScaleAreLoaded) {
    Start(3);
    EXPECT_EQ(WithTwin(3), Art().Count());
    EXPECT_EQ(WithTwin(2), 0);
    EXPECT_NE(Art().Find("mouse").Twin(3), nullptr);
    EXPECT_EQ(notice, "");
}

TEST_F(SharpArt, TheClassicLookLoadsNoTwins) {
    Start(1);
    for (int k = 2; k <= MaxRenderScale; ++k) EXPECT_EQ(WithTwin(k), 0);
}

TEST_F(SharpArt, WithoutATwinArchiveTheArtHasNoTwinsAndNoNotice) {
    Start(2);
    EXPECT_EQ(WithTwin(2), 0);
    EXPECT_EQ(notice, "");
    EXPECT_GT(Art().Count(), 0);
}

TEST_F(SharpArt, ADamagedOrWrongTwinArchiveIsToldAndTheGamePlaysOn) {
    std::ifstream in(game / "velmar-3x.twins", std::ios::binary);
    const std::string threes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const std::string& bytes : {threes.substr(0, threes.size() / 2), threes, std::string("VELMARTW")}) {
        Twins2x(bytes);
        Start(2);
        EXPECT_EQ(WithTwin(2), 0);
        EXPECT_NE(notice.find("sharp artwork"), std::string::npos) << notice;
        session.reset();
    }
}

}  // namespace
}  // namespace velmar
