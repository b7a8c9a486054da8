// Nothing the player did is lost: each case plays the real game in a child
// process (the driver, on a copy of the built game folder), ends it the way a
// player's session ends (the window closed, kill -9, a finish), starts it
// again and compares what came back.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "core/FileUtil.h"
#include "display/Png.h"
#include "support/RecordsGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::ReadAll;

// The text of a top-level value of a state dump ("Pieces" gives its array).
std::string Field(const std::string& dump, const std::string& name) {
    // Finds the first occurrence of the quoted name followed by a colon, and returns the text from
    // there up to the end of that value.
    const std::string key = "\"" + name + "\":";
    const size_t at = dump.find(key);
    if (at == std::string::npos) return "<no " + name + ">";
    size_t i = at + key.size();
    const size_t start = i;
    int depth = 0;
    bool inString = false;
    // The scan tracks whether it is inside a string and how deep the brackets go. It stops at a
    // comma at depth 0, or at the bracket that closes the enclosing object. Example: in
    // {"GridN":3,"Pieces":[[1,2],[3]]}, "Pieces" starts at '[' and the depth goes 1,2,1,2,1,0. The
    // '}' at depth 0 stops the scan, which returns [[1,2],[3]]. "GridN" stops at the comma and
    // returns 3.
    for (; i < dump.size(); ++i) {
        const char c = dump[i];
        if (inString) {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0)
            break;
    }
    return dump.substr(start, i - start);
}

// A dump the driver has finished writing (it ends with its closing brace).
bool DumpWritten(const std::string& path) {
    const std::string text = ReadAll(path);
    // The driver writes the closing "}\n" last, so a dump that is still being written counts as
    // missing and is not compared half-made.
    return text.size() > 2 && text.compare(text.size() - 2, 2, "}\n") == 0;
}

// Polls every 20 ms for up to `seconds` (90 by default). It checks once more after the deadline,
// so a condition that came true during the last sleep is not reported as a timeout.
bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// The scripts' shared moves.
const char* kToMainMenu = "key Escape\nwait 1500\n";
// The closing expect checks the grid that the clicks chose, so a missed click fails the run at
// that step.
const char* kNew8x8 =
    "click 400 240\nwait 2500\nclick 274 560\nwait 300\nclick 420 561\nwait 300\n"
    "click 630 250\nwait 300\nclick 670 560\nwait 2500\nexpect GridN 8\n";
// 3x3 is the grid of a fresh configuration.
const char* kNew3x3 =
    "click 400 240\nwait 2500\nclick 630 250\nwait 300\nclick 670 560\nwait 2500\n"
    "expect GridN 3\n";
// Every script that uses this expects to land on screen 3, so a resume that does nothing fails
// right there.
const char* kResume = "click 400 528\nwait 1000\nexpect CurrentScreen 3\n";

struct KeptGameFixture : ::testing::Test {
    TempDir dir;
    fs::path game;
    int scripts = 0;

    void SetUp() override {
        game = dir.Path() / "game";
        CopyGameFolder(game);
    }

    // The built game folder with a fresh configuration and no saved games.
    static void CopyGameFolder(const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(VELMAR_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "velmar" || name == "velmar.cfg" || name.ends_with(".sav") ||
                name.find(".damaged") != std::string::npos || IsTemporaryFileName(name))
                continue;
            fs::copy(entry.path(), to / name, fs::copy_options::recursive);
        }
        testing::WriteFreshConfig(to.string() + "/");
    }

    fs::path WriteScript(const std::string& text) {
        const fs::path path = dir.Path() / ("script" + std::to_string(++scripts) + ".txt");
        std::ofstream(path) << text;
        return path;
    }

    // Starts the driver on the game folder; its errors go to stderr.txt.
    pid_t Start(const std::string& script, const fs::path& folder, uint32_t seed = 13) {
        const fs::path scriptPath = WriteScript(script);
        const std::string drive = std::string(VELMAR_BIN_DIR) + "/velmar-drive";
        const std::string seedText = std::to_string(seed);
        const std::string errors = (dir.Path() / "stderr.txt").string();
        const pid_t pid = fork();
        // In the child, stderr is opened in append mode to one shared stderr.txt, so Errors()
        // shows the output of every run in the test. _exit(127) runs only if execl fails, which
        // keeps the child from going on into the test's own code.
        if (pid == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) dup2(fd, 2);
            execl(drive.c_str(), drive.c_str(), "--seed", seedText.c_str(), folder.c_str(), scriptPath.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    // The exit status, or -signal when a signal ended it.
    static int Wait(pid_t pid) {
        // Blocks until the child ends. A child ended by a signal gives minus that signal, so kills
        // can be checked as -SIGKILL.
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    int Run(const std::string& script, const fs::path& folder, uint32_t seed = 13) {
        return Wait(Start(script, folder, seed));
    }
    // Runs the script on the fixture's own game folder.
    int Run(const std::string& script) { return Run(script, game); }
    std::string Errors() { return ReadAll(dir.Path() / "stderr.txt"); }
    std::string Dump(const std::string& name) { return ReadAll(dir.Path() / name); }
    std::string DumpPath(const std::string& name) { return (dir.Path() / name).string(); }
};

// The same game, piece for piece: places, heights, turns, groups.
void ExpectSameGame(const std::string& before, const std::string& after) {
    // These are the fields that pin a game down. PlayTimeMs is left out and each test compares it
    // in its own way.
    for (const char* name : {"GridN", "Pieces", "JoinFlags", "TopZ", "PictureIndex", "CurrentTrack"})
        EXPECT_EQ(Field(after, name), Field(before, name)) << name;
}

TEST_F(KeptGameFixture, ClosingTheWindowHalfWayKeepsTheGameForResume) {
    // The first run plays 40 solve steps on an 8x8 grid, moves the pointer into a corner and
    // closes the window. The second run resumes and takes a picture at the same pointer position.
    ASSERT_EQ(Run(std::string(kToMainMenu) + kNew8x8 + "solve 40\nwait 500\nmove 795 5\nframes 2\ndump " +
                  DumpPath("left.json") + "\nshot " + DumpPath("left.png") + "\nclose\n"),
              0)
        << Errors();
    ASSERT_TRUE(fs::exists(game / "resume.sav"));

    ASSERT_EQ(Run(std::string(kToMainMenu) + "expect GameInProgress true\ndump " + DumpPath("menu.json") + "\n" +
                  kResume + "move 795 5\nframes 2\nshot " + DumpPath("back.png") + "\n"),
              0)
        << Errors();
    const std::string left = Dump("left.json"), menu = Dump("menu.json");
    ExpectSameGame(left, menu);
    // A close keeps the exact play time, with nothing added at the menu and nothing lost.
    EXPECT_EQ(Field(menu, "PlayTimeMs"), Field(left, "PlayTimeMs"));
    // At least one join flag is set, so the comparison covers a game that is half done and not one
    // that is untouched.
    EXPECT_NE(Field(left, "JoinFlags").find('1'), std::string::npos) << "half done, not untouched";

    // Knob directions, outlines and the background are those of the build:
    // the board looks the same to the pixel above the toolbar.
    const PictureData a = ReadPng(DumpPath("left.png")), b = ReadPng(DumpPath("back.png"));
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int differing = 0;
    // Only the first width × 560 entries are compared, so the toolbar below them may differ.
    for (size_t i = 0; i < static_cast<size_t>(a.width) * 560; ++i) differing += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differing, 0);
}

TEST_F(KeptGameFixture, AKillAfterThePeriodicWriteLosesOnlyWhatCameAfter) {
    // A piece carried elsewhere, then 31 s of play: the game is written at 30 s.
    const pid_t pid = Start(std::string(kToMainMenu) + kNew3x3 +
                                "click 300 420\nmove 150 200\nframes 3\nclick 150 200\nwait 31000\ndump " +
                                DumpPath("played.json") + "\nidle\n",
                            game);
    // The wait covers both the finished dump and the periodic write of resume.sav, so the kill
    // comes after the 30 s save.
    ASSERT_TRUE(WaitFor([&] { return DumpWritten(DumpPath("played.json")) && fs::exists(game / "resume.sav"); }))
        << Errors();
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), -SIGKILL);

    ASSERT_EQ(Run(std::string(kToMainMenu) + "expect GameInProgress true\ndump " + DumpPath("back.json") + "\n"), 0)
        << Errors();
    const std::string played = Dump("played.json"), back = Dump("back.json");
    ExpectSameGame(played, back);
    // The kept time is at least the 30000 ms that had passed when the write happened, and no more
    // than the time in the dump. Only the time after the write is lost.
    const long keptTime = std::stol(Field(back, "PlayTimeMs"));
    EXPECT_GE(keptTime, 30000);
    EXPECT_LE(keptTime, std::stol(Field(played, "PlayTimeMs")));
}

TEST_F(KeptGameFixture, AFinishedPuzzleLeavesNothingToResumeAndItsScoreSurvivesAKill) {
    const pid_t pid = Start(std::string(kToMainMenu) + kNew3x3 + "solve\nwait 5000\nexpect CurrentScreen 12\n" +
                                "type Ana\nkey Enter\nframes 2\ndump " + DumpPath("scored.json") + "\nidle\n",
                            game);
    // The kill waits until resume.sav has been removed and the name "Ana" is in velmar.cfg, so
    // both effects of finishing are on disk before the kill.
    ASSERT_TRUE(WaitFor([&] {
        return DumpWritten(DumpPath("scored.json")) && !fs::exists(game / "resume.sav") &&
               ReadAll(game / "velmar.cfg").find("Ana") != std::string::npos;
    })) << Errors();
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), -SIGKILL);

    ASSERT_EQ(Run(std::string(kToMainMenu) + "expect GameInProgress false\ndump " + DumpPath("after.json") + "\n"), 0)
        << Errors();
    EXPECT_EQ(Field(Dump("after.json"), "HighScores"), Field(Dump("scored.json"), "HighScores"));
    EXPECT_NE(Field(Dump("after.json"), "HighScores").find("\"Ana\""), std::string::npos);
}

TEST_F(KeptGameFixture, ASlotSavedJustBeforeAKillLoadsUnderItsName) {
    const pid_t pid = Start(std::string(kToMainMenu) + kNew3x3 +
                                "key Escape\nwait 2000\nclick 400 492\nwait 2500\nclick 400 261\nwait 100\n"
                                "type Mine\nclick 670 560\nwait 3500\nexpect CurrentScreen 1\ndump " +
                                DumpPath("saved.json") + "\nidle\n",
                            game);
    ASSERT_TRUE(WaitFor([&] {
        return DumpWritten(DumpPath("saved.json")) && ReadAll(game / "velmar.cfg").find("Mine") != std::string::npos;
    })) << Errors();
    kill(pid, SIGKILL);
    ASSERT_EQ(Wait(pid), -SIGKILL);
    // With resume.sav removed, the second run can only get the game back from the slot.
    fs::remove(game / "resume.sav");  // the slot alone must bring the game back

    ASSERT_EQ(Run(std::string(kToMainMenu) +
                  "expect GameInProgress false\n"
                  "click 400 276\nwait 2500\nclick 400 261\nwait 100\nclick 670 560\n"
                  "wait 2500\nexpect CurrentScreen 3\nexpect GameInProgress true\n"
                  "expect Notice \"\"\ndump " +
                  DumpPath("loaded.json") + "\n"),
              0)
        << Errors();
    const std::string saved = Dump("saved.json"), loaded = Dump("loaded.json");
    EXPECT_NE(Field(loaded, "SlotNames").find("\"Mine\""), std::string::npos) << Field(loaded, "SlotNames");
    EXPECT_EQ(Field(loaded, "JoinFlags"), Field(saved, "JoinFlags"));
    // Play time may grow after loading, but it may never fall below what was saved.
    EXPECT_GE(std::stol(Field(loaded, "PlayTimeMs")), std::stol(Field(saved, "PlayTimeMs")));
}

TEST_F(KeptGameFixture, AMovedGameFolderTakesItsSlotsAndItsGameInProgressAlong) {
    ASSERT_EQ(Run(std::string(kToMainMenu) + kNew3x3 + "click 300 420\nmove 150 200\nframes 3\nclick 150 200\n" +
                  "key F1\nframes 2\ndump " + DumpPath("saved.json") + "\nclose\n"),
              0)
        << Errors();
    // The new name contains a space, so a path kept as text that does not handle spaces would
    // fail.
    const fs::path moved = dir.Path() / "moved elsewhere";
    fs::rename(game, moved);

    ASSERT_EQ(Run(std::string(kToMainMenu) + "expect GameInProgress true\nexpect Notice \"\"\ndump " +
                      DumpPath("resumed.json") + "\nkey F2\nframes 2\nexpect Notice Game loaded from slot 1\ndump " +
                      DumpPath("loaded.json") + "\n",
                  moved),
              0)
        << Errors();
    const std::string saved = Dump("saved.json");
    ExpectSameGame(saved, Dump("resumed.json"));
    EXPECT_EQ(Field(Dump("loaded.json"), "JoinFlags"), Field(saved, "JoinFlags"));
    for (const char* name : {"resumed.json", "loaded.json"}) {
        const std::string dump = Dump(name);
        SCOPED_TRACE(name);
        // Both the resumed game and the loaded slot list their pictures under the new folder name.
        EXPECT_NE(Field(dump, "PictureList").find("moved elsewhere"), std::string::npos) << Field(dump, "PictureList");
    }
}

TEST_F(KeptGameFixture, ADamagedOrPicturelessGameInProgressIsSetAsideWithANotice) {
    // A game left in order gives a sound file to damage.
    ASSERT_EQ(Run(std::string(kToMainMenu) + kNew3x3 + "solve 2\nclose\n"), 0) << Errors();
    const std::string good = ReadAll(game / "resume.sav");
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"a byte changed",
         [&] {
             std::string bytes = good;
             // Flipping bit 0x40 of the middle byte leaves the length unchanged, so only a check
             // of the content can catch it.
             bytes[bytes.size() / 2] ^= 0x40;
             std::ofstream(game / "resume.sav", std::ios::binary) << bytes;
         }},
        {"cut short", [&] { std::ofstream(game / "resume.sav", std::ios::binary) << good.substr(0, 900); }},
        {"only a slot file",
         [&] {
             // the block is gone: a slot reader would take it, resume does not
             std::ofstream(game / "resume.sav", std::ios::binary) << good.substr(0, good.find("VLRS"));
         }},
        {"its picture gone",
         [&] {
             // The file itself is intact. It is set aside only because its Images folder has been
             // moved away.
             std::ofstream(game / "resume.sav", std::ios::binary) << good;
             fs::rename(game / "Images", dir.Path() / "Images away");
         }},
    };
    int damaged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const std::string bytes = ReadAll(game / "resume.sav");
        ASSERT_EQ(Run("frames 2\ndump " + DumpPath("start.json") + "\n" + kToMainMenu +
                      "expect GameInProgress false\nexpect CurrentScreen 1\n"),
                  0)
            << Errors();
        // Each damaged file is kept beside the ones before it.
        const std::string kept = "resume.sav.damaged" + (damaged == 0 ? std::string() : "." + std::to_string(damaged));
        ++damaged;
        EXPECT_NE(Field(Dump("start.json"), "Notice").find("(kept as " + kept + ")"), std::string::npos)
            << Field(Dump("start.json"), "Notice");
        EXPECT_FALSE(fs::exists(game / "resume.sav"));
        // The copy that was set aside holds exactly the bytes the start found.
        EXPECT_EQ(ReadAll(game / kept), bytes);
        // Told once: the next start is an ordinary one.
        ASSERT_EQ(Run("frames 2\nexpect Notice \"\"\nexpect GameInProgress false\n"), 0) << Errors();
        // Puts the Images folder back after the picture case, so the game folder ends in order.
        if (fs::exists(dir.Path() / "Images away")) fs::rename(dir.Path() / "Images away", game / "Images");
    }
}

TEST_F(KeptGameFixture, AFolderThatCannotBeWrittenIsToldOnceAndTheGameGoesOn) {
    // Even root cannot put a file where a folder with something in it
    // stands: the settings and the game in progress cannot be written. The
    // settings are told as damaged at start, then that nothing can be kept; joins
    // and a changed grid size fail the same way later, without another
    // notice.
    for (const char* name : {"velmar.cfg", "resume.sav"}) {
        // Each file is replaced by a folder with a subfolder inside, so it cannot be replaced by a
        // rename or removed as an empty folder.
        fs::remove(game / name);
        fs::create_directories(game / name / "inside");
    }
    ASSERT_EQ(Run("frames 1\ndump " + DumpPath("first.json") + "\nframes 2\nsleep 1000\nframes 2\ndump " +
                  DumpPath("told.json") + "\n" + kToMainMenu +
                  "click 400 240\nwait 2500\nclick 237 533\nwait 300\nclick 630 250\nwait 300\nclick 670 560\n"
                  "wait 2500\nexpect GridN 4\nsolve 3\nframes 5\nexpect Notice \"\"\nexpect CurrentScreen 3\nclose\n"),
              0)
        << Errors();
    EXPECT_NE(Field(Dump("first.json"), "Notice").find("settings file was damaged"), std::string::npos)
        << Field(Dump("first.json"), "Notice");
    EXPECT_NE(Field(Dump("told.json"), "Notice").find("cannot write"), std::string::npos)
        << Field(Dump("told.json"), "Notice");
    for (const char* name : {"velmar.cfg", "resume.sav"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_directory(game / name / "inside"));
        // Exactly one entry remains in each folder, so nothing was written into it.
        EXPECT_EQ(std::distance(fs::directory_iterator(game / name), fs::directory_iterator()), 1);
    }
    EXPECT_TRUE(testing::TemporaryFilesIn(game).empty());
}

TEST_F(KeptGameFixture, SignalsThatEndASessionLeaveInOrder) {
    // Each of the three signals must end the game with status 0 and write the game in progress.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(game / "resume.sav");
        fs::remove(DumpPath("standing.json"));
        const pid_t pid = Start(std::string(kToMainMenu) + kNew3x3 + "solve 1\nkey Escape\nwait 2000\ndump " +
                                    DumpPath("standing.json") + "\nidle\n",
                                game);
        ASSERT_TRUE(WaitFor([&] { return DumpWritten(DumpPath("standing.json")); })) << Errors();
        // Only the leave writes the game here: one join came before the menu,
        // and the join's own write is removed first.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(game / "resume.sav"); }));
        // The file written by the join is removed, so if resume.sav exists after the signal, the
        // leave wrote it.
        fs::remove(game / "resume.sav");
        kill(pid, signal);
        EXPECT_EQ(Wait(pid), 0) << Errors();
        ASSERT_TRUE(fs::exists(game / "resume.sav"));
        ASSERT_EQ(Run(std::string(kToMainMenu) + "expect GameInProgress true\ndump " + DumpPath("back.json") + "\n"), 0)
            << Errors();
        ExpectSameGame(Dump("standing.json"), Dump("back.json"));
    }
}

}  // namespace
}  // namespace velmar
