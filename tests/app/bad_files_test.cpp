// Damaged and unwritable files met by the whole game with its real content:
// each ends in a clear error or the documented fallback, and nothing already
// on disk is lost. (The readers' own cut-and-damage tables live beside them in
// tests/display, tests/menus and tests/records.)
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

#include "core/Screen.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "records/SlotFile.h"
#include "support/TestGame.h"
#include "ui/BackgroundWriter.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestGame;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A JPEG whose frame header declares other dimensions than its data holds.
std::string WithDeclaredSize(std::string jpeg, int width, int height) {
    size_t i = 2;
    while (i + 9 < jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        const size_t length = static_cast<unsigned char>(jpeg[i + 2]) * 256u + static_cast<unsigned char>(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
        i += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A game folder with the real archives, fonts and music (linked, never
// written), two real pictures and the first installed configuration.
struct BadFilesFixture : ::testing::Test {
    TempDir dir;
    const fs::path game{VELMAR_GAME_DIR};
    std::unique_ptr<TestGame> session;
    std::unique_ptr<ScriptRunner> runner;

    void SetUp() override {
        for (const char* name : {"velmar.dxg", "sounds.dxg", "fonts", "Music"})
            fs::create_symlink(game / name, dir.Path() / name);
        fs::create_directory(dir.Path() / "Images");
        for (const char* name : {"Balloons.jpg", "Lighthouse.jpg"})
            fs::copy_file(game / "Images" / name, dir.Path() / "Images" / name);
        fs::copy_file(game / "velmar.cfg", dir.Path() / "velmar.cfg");
    }
    // Replaces a linked archive with a damaged copy.
    void Damage(const char* name, const std::function<void(std::string&)>& change) {
        std::string bytes = ReadAll(game / name);
        change(bytes);
        fs::remove(dir.Path() / name);
        WriteAll(dir.Path() / name, bytes);
    }
    void Start() {
        session = std::make_unique<TestGame>(dir.Str(), 5);
        runner = std::make_unique<ScriptRunner>(session->platform, *session->form, 16);
        RegisterPlaySteps(*runner);
    }
    void Steps(const std::string& script) {
        std::istringstream in(script);
        runner->Run(in);
    }
    TMainForm& Form() { return *session->form; }
    // From the intro to the new-game screen.
    void ToNewGame() { Steps("key Escape\nwait 1500\nclick 400 240\nwait 2500\n"); }
    void ClickPicture(size_t index) {
        // Pictures fill the columns first, three to a column.
        const int col = static_cast<int>(index % 15 / 3), row = static_cast<int>(index % 3);
        Steps("click " + std::to_string(col * 120 + 149) + " " + std::to_string(row * 95 + 253) + "\nwait 300\n");
    }
};

TEST_F(BadFilesFixture, DamagedArchivesEndTheStartWithAClearMessage) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(std::string&)> change;
    };
    const Case cases[] = {
        {"image archive: wrong header", "velmar.dxg", [](std::string& b) { b[0] = static_cast<char>(~b[0]); }},
        {"image archive: cut in the middle", "velmar.dxg", [](std::string& b) { b.resize(b.size() / 2); }},
        {"image archive: cut in the header", "velmar.dxg", [](std::string& b) { b.resize(10); }},
        {"image archive: empty", "velmar.dxg", [](std::string& b) { b.clear(); }},
        {"sound archive: wrong header", "sounds.dxg", [](std::string& b) { b[0] = static_cast<char>(~b[0]); }},
        {"sound archive: cut in the middle", "sounds.dxg", [](std::string& b) { b.resize(b.size() / 2); }},
        {"sound archive: a RIFF that is not WAVE", "sounds.dxg",
         [](std::string& b) {
             for (size_t at = b.find("WAVEfmt "); at != std::string::npos; at = b.find("WAVEfmt ", at)) b[at + 3] = 'X';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir.Path() / c.file);
        fs::create_symlink(game / c.file, dir.Path() / c.file);
        Damage(c.file, c.change);
        const std::string config = ReadAll(dir.Path() / "velmar.cfg");
        std::string message;
        try {
            Start();
            Steps("wait 2000\n");  // the intro's sound is played after a second
            message = Form().FatalError();
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(ReadAll(dir.Path() / "velmar.cfg"), config);
        session.reset();
        fs::remove(dir.Path() / c.file);
        fs::create_symlink(game / c.file, dir.Path() / c.file);
    }
}

TEST_F(BadFilesFixture, BrokenPicturesAreListedButRefusedWithANotice) {
    const std::string good = ReadAll(game / "Images" / "Balloons.jpg");
    const std::pair<const char*, std::string> broken[] = {
        {"empty.jpg", ""},
        {"not a jpeg.jpg", "GIF89a and then nothing a JPEG reader knows"},
        {"one pixel.jpg", WithDeclaredSize(good, 1, 1)},
        {"declared huge.jpg", WithDeclaredSize(good, 20000, 20000)},
        // Half of its pieces would be grey.
        {"truncated.jpg", good.substr(0, good.size() / 3)},
        {"truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xe0\x08\x02", 26)},
    };
    for (const auto& [name, bytes] : broken) WriteAll(dir.Path() / "Images" / name, bytes);
    Start();
    ToNewGame();
    ASSERT_EQ(Form().shell.CurrentScreen, Screen::NewGame);
    const auto& list = Form().menu.PictureList;
    ASSERT_EQ(list.size(), 8u);
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        size_t index = 0;
        while (index < list.size() && fs::path(list[index]).filename() != name) ++index;
        ASSERT_LT(index, list.size());
        Form().notice.Line.clear();
        ClickPicture(index);
        ASSERT_EQ(Form().menu.PictureIndex, static_cast<int32_t>(index));
        Steps("click 670 560\nwait 2500\n");
        EXPECT_EQ(Form().shell.CurrentScreen, Screen::NewGame);
        EXPECT_FALSE(Form().notice.Line.empty());
        EXPECT_FALSE(Form().play.GameInProgress);
    }
    size_t intact = 0;
    while (fs::path(list[intact]).filename() != "Balloons.jpg") ++intact;
    ClickPicture(intact);
    Steps("click 670 560\nwait 2500\n");
    EXPECT_EQ(Form().shell.CurrentScreen, Screen::Play);
    EXPECT_TRUE(Form().FatalError().empty());
}

// Root ignores file modes: writing is made to fail where even root cannot
// write, a folder with something in it standing at the file's name (here it
// holds the old file).
void PutInAFolderOfItsOwnName(const fs::path& file) {
    const fs::path aside = file.string() + ".aside";
    fs::rename(file, aside);
    fs::create_directory(file);
    fs::rename(aside, file / "old");
}

TEST_F(BadFilesFixture, AnUnwritableSlotReportsTheFailureAndKeepsTheOldSave) {
    Start();
    ToNewGame();
    Steps("click 670 560\nwait 2500\nkey F1\nframes 2\n");
    ASSERT_EQ(Form().shell.CurrentScreen, Screen::Play);
    const fs::path slot = dir.Path() / SlotFileName(1);
    const std::string saved = ReadAll(slot);
    ASSERT_FALSE(saved.empty());
    PutInAFolderOfItsOwnName(slot);
    Steps("wait 3000\nkey F1\nframes 2\n");
    EXPECT_NE(Form().notice.Line.find("could not be saved"), std::string::npos) << Form().notice.Line;
    EXPECT_EQ(ReadAll(slot / "old"), saved);
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path(), SlotFileName(1)).empty());
    EXPECT_TRUE(Form().play.GameInProgress);
    EXPECT_TRUE(Form().FatalError().empty());
}

TEST_F(BadFilesFixture, AnUnwritableFolderIsToldOnceAndTheGameGoesOn) {
    const std::string config = ReadAll(dir.Path() / "velmar.cfg");
    Start();
    PutInAFolderOfItsOwnName(dir.Path() / "velmar.cfg");
    // Options: rotation switched, OK: the changed settings cannot be written.
    Steps("key Escape\nwait 1500\nclick 400 312\nwait 2500\nclick 300 287\nwait 200\nclick 670 560\nwait 1500\n");
    Form().writer->Flush();  // the failed write is told on the next pass
    Steps("frames 2\n");
    ASSERT_EQ(Form().shell.CurrentScreen, Screen::MainMenu);
    EXPECT_NE(Form().notice.Line.find("cannot write"), std::string::npos) << Form().notice.Line;
    // Switched back: the second failure is not told again.
    Steps("wait 3000\nclick 400 312\nwait 2500\nclick 300 287\nwait 200\nclick 670 560\nwait 1500\n");
    EXPECT_EQ(Form().notice.Line, "");
    Steps("click 400 456\nwait 3000\n");
    EXPECT_TRUE(Form().Closed());
    EXPECT_TRUE(Form().FatalError().empty()) << Form().FatalError();
    EXPECT_EQ(ReadAll(dir.Path() / "velmar.cfg" / "old"), config);
}

// A listed picture swapped for a named pipe before Play: refused with the
// notice of a picture that cannot be read, in a child process that an alarm
// ends if the game waits on the pipe.
TEST_F(BadFilesFixture, APictureSwappedForAPipeBeforePlayIsRefusedWithANotice) {
    const int result = testing::RunWithin(60, [&] {
        Start();
        ToNewGame();
        const auto& list = Form().menu.PictureList;
        size_t index = 0;
        while (index < list.size() && fs::path(list[index]).filename() != "Balloons.jpg") ++index;
        if (index == list.size()) return 10;
        ClickPicture(index);
        fs::remove(list[index]);
        if (mkfifo(list[index].c_str(), 0644) != 0) return 11;
        Form().notice.Line.clear();
        Steps("click 670 560\nwait 2500\n");
        if (Form().shell.CurrentScreen != Screen::NewGame) return 12;
        if (Form().play.GameInProgress) return 13;
        if (Form().notice.Line != "This picture cannot be opened.") return 14;
        return Form().FatalError().empty() ? 0 : 15;
    });
    EXPECT_EQ(result, 0) << "10-15: a check in the child failed; a negative number: the signal that ended it";
}

}  // namespace
}  // namespace velmar
