// The headless driver as outside checks use it: exit statuses, screenshots
// and dumps.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

#include "display/Png.h"
#include "drive/ScriptRunner.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

using testing::TempDir;

struct DriverFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::WriteShellArchives(dir.Str()); }

    // Writes the script into the test's directory and runs velmar-drive there, with the options
    // first, then the game directory and the script, and stderr going to stderr.txt, which is
    // overwritten on each run. A run ended by a signal comes back as -1.
    int Drive(const std::string& script, const std::string& options = "--seed 7") {
        const std::string scriptPath = dir.Str() + "script.txt";
        std::ofstream(scriptPath) << script;
        const std::string command = std::string(VELMAR_BIN_DIR) + "/velmar-drive " + options + " " + dir.Str() + " " +
                                    scriptPath + " 2>" + dir.Str() + "stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir.Str() + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The trailing "# a comment" must be ignored for this to exit 0. The dump's MouseY shows the
// earlier move of 12 34, and the shot is checked to be an 800 by 600 picture.
TEST_F(DriverFixture, RunsAScriptWritingAShotAndADump) {
    ASSERT_EQ(Drive("frames 3  # a comment\nmove 12 34\nwait 100\nshot " + dir.Str() + "s.png\ndump " + dir.Str() +
                    "d.json\n"
                    "expect CurrentScreen 0\nexpect MouseX 12\n"),
              0)
        << Read("stderr.txt");
    const PictureData shot = ReadPng(dir.Str() + "s.png");
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    const std::string dump = Read("d.json");
    EXPECT_NE(dump.find("\"CurrentScreen\":0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"MouseY\":34"), std::string::npos) << dump;
}

// Every option of velmar.cfg and every setting of settings.ini is in the
// dump under its name: a switch as true or false, a number as a number.
TEST_F(DriverFixture, TheDumpNamesEveryOptionAndSetting) {
    ASSERT_EQ(Drive("setting repeat_music on\nframes 1\ndump " + dir.Str() +
                    "d.json\nexpect RepeatMusic true\nexpect GridSizeCode 1\nexpect RotatePieces false\n"),
              0)
        << Read("stderr.txt");
    const std::string dump = Read("d.json");
    for (const char* name : {"\"RotatePieces\":", "\"MusicOn\":", "\"SoundsOn\":", "\"RepeatMusic\":"}) {
        const size_t at = dump.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        // Five characters are taken because "false" fills them exactly, while "true" is followed
        // by one more character such as ',' or '}'. That is why true is matched by its prefix and
        // false by equality.
        const std::string value = dump.substr(at + std::string(name).size(), 5);
        EXPECT_TRUE(value.starts_with("true") || value == "false") << name << value;
    }
    for (const char* name : {"\"GridSizeCode\":", "\"MusicVolume\":", "\"SoundsVolume\":"}) {
        const size_t at = dump.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        // A number is only checked to begin with a digit.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(dump[at + std::string(name).size()]))) << name;
    }
}

TEST_F(DriverFixture, ExitStatusesTellWhatWentWrong) {
    struct Case {
        const char* script;
        int status;
    };
    // Status 1 marks a script that cannot run: a missing or non-numeric argument, or an unknown
    // step, key, button or name. Status 3 marks a well-formed expectation that does not hold.
    const Case cases[] = {
        {"frames 1\n", 0},
        {"frames\n", 1},
        {"frames x\n", 1},
        {"jump 3\n", 1},
        {"key NoSuchKey\n", 1},
        {"down sideways\n", 1},
        {"expect CurrentScreen 5\n", 3},
        {"expect NoSuchName 1\n", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Drive(c.script), c.status) << c.script;
    // Options are checked too: a zero frame length, or --seed with no value, gives status 1.
    EXPECT_EQ(Drive("frames 1\n", "--frame-ms 0"), 1);
    EXPECT_EQ(Drive("frames 1\n", "--seed"), 1);
}

TEST_F(DriverFixture, AGameErrorEndsWithStatusTwoAndItsMessage) {
    // Without this archive the game itself fails, which gives status 2, and the error text must
    // name the missing file.
    std::filesystem::remove(dir.Path() / "sounds.dxg");
    EXPECT_EQ(Drive("frames 1\n"), 2);
    EXPECT_NE(Read("stderr.txt").find("sounds.dxg"), std::string::npos);
}

TEST_F(DriverFixture, KeysAndTypedTextReachTheGame) {
    // Holding Shift shows tool 3 and releasing it returns to tool 1. Typing 'a' then selects tool
    // 2 on screen 1.
    EXPECT_EQ(Drive("keydown Shift\nframes 1\nexpect CurrentTool 3\nkeyup Shift\nframes 1\nexpect CurrentTool 1\n"
                    "type a\nframes 1\nexpect CurrentTool 2\nexpect CurrentScreen 1\n"),
              0)
        << Read("stderr.txt");
}

// A '#' starts a comment everywhere but in the text of a "type" step.
TEST_F(DriverFixture, AHashInTypedTextIsTyped) {
    // Runs the runner in-process so the slot name can be read back directly. Slot 1 is emptied and
    // put into name editing, so typed text lands there.
    testing::TestGame game(dir.Str());
    TMainForm& form = *game.form;
    form.records.SelectedSlot = 1;
    form.records.SlotNames[1].clear();
    form.records.EditingSlotName = true;
    ScriptRunner runner(game.platform, form, 16);
    runner.Step("type No #1 # still typed");
    // The step after it shows that '#' still starts a comment outside "type".
    runner.Step("frames 1  # a comment");
    EXPECT_EQ(form.records.SlotNames[1], "No #1 # still typed");
}

}  // namespace
}  // namespace velmar
