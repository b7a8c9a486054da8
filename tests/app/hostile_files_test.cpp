// A game folder prepared by someone else: named pipes where the game reads,
// symbolic links where it writes. Each case plays the real game in a child
// process (the driver, on a copy of the built game folder) that the test
// kills if it does not end in time, so a game that waits on a pipe fails the
// case instead of hanging the tests.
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "core/FileUtil.h"
#include "platform/LeaveSignals.h"
#include "support/RecordsGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::ReadAll;

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

constexpr int kHung = 1000;  // what Run returns for a game the test had to kill

const char* kToMainMenu = "key Escape\nwait 1500\n";
const char* kToNewGame = "key Escape\nwait 1500\nclick 400 240\nwait 2500\nexpect CurrentScreen 2\n";

struct HostileFilesFixture : ::testing::Test {
    TempDir dir;
    fs::path game, cache, outside;
    int scripts = 0;

    void SetUp() override {
        game = dir.Path() / "game";
        cache = dir.Path() / "cache";
        outside = dir.Path() / "outside";
        fs::create_directories(game);
        fs::create_directories(outside);
        for (const auto& entry : fs::directory_iterator(VELMAR_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "velmar" || name == "velmar.cfg" || name.ends_with(".sav") ||
                name.find(".damaged") != std::string::npos || IsTemporaryFileName(name))
                continue;
            fs::copy(entry.path(), game / name, fs::copy_options::recursive);
        }
        testing::WriteFreshConfig(game.string() + "/");
    }
    fs::path Thumbnails() const { return cache / "thumbnails" / "normal"; }

    // Starts the driver; its errors go to stderr.txt, the thumbnail cache is
    // the test's own.
    pid_t Start(const std::string& script) {
        const fs::path scriptPath = dir.Path() / ("script" + std::to_string(++scripts) + ".txt");
        std::ofstream(scriptPath) << script;
        const std::string drive = std::string(VELMAR_BIN_DIR) + "/velmar-drive";
        const std::string errors = (dir.Path() / "stderr.txt").string();
        const std::string cacheHome = cache.string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) dup2(fd, 2);
            setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            execl(drive.c_str(), drive.c_str(), "--seed", "13", game.c_str(), scriptPath.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    // The exit status, minus the signal that ended it, or kHung when it had
    // not ended after `seconds` (it is killed then).
    static int WaitUpTo(pid_t pid, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return kHung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    int Run(const std::string& script) { return WaitUpTo(Start(script), 60); }
    std::string Errors() { return ReadAll(dir.Path() / "stderr.txt"); }
    std::string DumpPath(const std::string& name) { return (dir.Path() / name).string(); }
    // A run that fills the thumbnail cache; returns its entries.
    std::vector<fs::path> FillThumbnailCache() {
        EXPECT_EQ(Run(std::string(kToNewGame) + "sleep 1500\nframes 3\n"), 0) << Errors();
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(Thumbnails())) entries.push_back(entry.path());
        EXPECT_FALSE(entries.empty());
        return entries;
    }
};

// Every file the game reads, a pipe with no writer in its place: the game
// goes on (or ends with its error for the archives it cannot do without),
// as for a damaged file of that kind.
TEST_F(HostileFilesFixture, APipeWhereTheGameReadsNeverHoldsItUp) {
    const std::vector<fs::path> thumbnails = FillThumbnailCache();
    std::string musicOn = ReadAll(game / "velmar.cfg");
    musicOn[8] = 1;
    struct Case {
        const char* what;
        std::vector<fs::path> pipes;
        std::string script;
        int status;
    };
    const std::vector<Case> cases = {
        {"settings",
         {game / "velmar.cfg"},
         "frames 2\nexpect Notice The settings file was damaged; defaults are used.\n",
         0},
        {"game in progress", {game / "resume.sav"}, "frames 2\nexpect Notice Resume: it cannot be read\n", 0},
        {"image archive", {game / "velmar.dxg"}, "frames 2\n", 2},
        {"sound archive", {game / "sounds.dxg"}, "frames 2\n", 2},
        {"music", {game / "Music" / "menu.mid"}, std::string(kToMainMenu) + "expect CurrentScreen 1\n", 0},
        {"slot at F2",
         {game / "puzzle01.sav"},
         std::string(kToMainMenu) + "key F2\nframes 2\nexpect CurrentScreen 1\nexpect GameInProgress false\n",
         0},
        // The worker reading the cache is waited for when the game ends.
        {"thumbnail cache", thumbnails, std::string(kToNewGame) + "sleep 1500\nframes 3\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(game / "velmar.cfg", musicOn);
        for (const fs::path& path : c.pipes) {
            if (fs::exists(path)) fs::rename(path, path.string() + ".away");
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
        }
        EXPECT_EQ(Run(c.script), c.status) << Errors();
        for (const fs::path& path : c.pipes) {
            // A pipe still there was not taken for a file; the game may
            // have written its own file in its place.
            if (fs::is_fifo(path)) fs::remove(path);
            if (fs::exists(path.string() + ".away")) fs::rename(path.string() + ".away", path);
        }
        fs::remove(game / "resume.sav");
    }
}

// Every file the game writes, with links to files outside the folder at the
// names a write used to go through, at the targets and at the names a
// damaged file is set aside under: nothing outside changes.
TEST_F(HostileFilesFixture, LinksInACraftedFolderNeverLetTheGameWriteOutside) {
    const std::vector<fs::path> thumbnails = FillThumbnailCache();
    struct Link {
        fs::path at;
        const char* what;
    };
    std::vector<Link> links = {
        {game / "velmar.cfg.tmp", "settings: old temporary name"},
        {game / "puzzle01.sav.tmp", "slot: old temporary name"},
        {game / "resume.sav.tmp", "game in progress: old temporary name"},
        {game / "puzzle01.sav", "slot: the target"},
        {game / "velmar.cfg.damaged", "settings: damaged copy"},
        {game / "resume.sav.damaged", "game in progress: damaged copy"},
    };
    for (const fs::path& entry : thumbnails) links.push_back({entry, "thumbnail: the target"});
    // A damaged configuration and game in progress are set aside at start.
    const std::string damagedConfig = ReadAll(game / "velmar.cfg").substr(0, 20);
    const std::string damagedGame = "not a game in progress";
    WriteAll(game / "velmar.cfg", damagedConfig);
    WriteAll(game / "resume.sav", damagedGame);
    for (size_t i = 0; i < links.size(); ++i) {
        if (fs::exists(links[i].at)) fs::remove(links[i].at);
        WriteAll(outside / std::to_string(i), "precious " + std::to_string(i));
        fs::create_symlink(outside / std::to_string(i), links[i].at);
    }
    // The thumbnails are made again (their links give nothing the cache
    // takes), a join writes the game in progress, F1 the slot, the close
    // both and the settings.
    ASSERT_EQ(Run(std::string(kToMainMenu) +
                  "click 400 240\nwait 2500\nsleep 1500\nframes 3\nclick 630 250\nwait 300\nclick 670 560\n"
                  "wait 2500\nexpect CurrentScreen 3\nsolve 2\nkey F1\nframes 2\nsleep 500\nclose\n"),
              0)
        << Errors();
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i].what);
        EXPECT_EQ(ReadAll(outside / std::to_string(i)), "precious " + std::to_string(i));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(outside / std::to_string(i))));
    }
    for (const fs::path& written : {game / "velmar.cfg", game / "resume.sav", game / "puzzle01.sav"}) {
        SCOPED_TRACE(written);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
    }
    size_t cached = 0;
    for (const fs::path& entry : thumbnails) cached += fs::is_regular_file(fs::symlink_status(entry));
    EXPECT_GT(cached, 0u) << "the thumbnails shown were written in place of the links";
    // The damaged files went beside the links, which stay links.
    EXPECT_EQ(ReadAll(game / "velmar.cfg.damaged.1"), damagedConfig);
    EXPECT_EQ(ReadAll(game / "resume.sav.damaged.1"), damagedGame);
    EXPECT_TRUE(fs::is_symlink(game / "velmar.cfg.damaged"));
    EXPECT_TRUE(testing::TemporaryFilesIn(game).empty());
    EXPECT_TRUE(testing::TemporaryFilesIn(Thumbnails()).empty());
}

TEST_F(HostileFilesFixture, TemporaryFilesLeftByAKilledRunAreRemovedAtStart) {
    const std::vector<fs::path> thumbnails = FillThumbnailCache();
    const std::string mark(TemporaryFileMark);
    const std::vector<fs::path> stale = {game / ("velmar.cfg" + mark + "Ab12Cd"),
                                         game / ("resume.sav" + mark + "000000"),
                                         thumbnails.front().string() + mark + "zzzzzz"};
    for (const fs::path& path : stale) WriteAll(path, "half written");
    WriteAll(game / "notes.tmp", "the player's own");
    ASSERT_EQ(Run("frames 2\n"), 0) << Errors();
    for (const fs::path& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(ReadAll(game / "notes.tmp"), "the player's own");
}

// A game held up where it cannot look at the leave signal (here a driver
// step that sleeps for two minutes) still ends: at once on a second signal,
// and by itself a few seconds after the first.
TEST_F(HostileFilesFixture, AGameHeldUpStillEndsOnASecondSignalOrAfterAWhile) {
    for (const bool twice : {true, false}) {
        SCOPED_TRACE(twice ? "second signal" : "one signal");
        const std::string dump = DumpPath(twice ? "twice.json" : "once.json");
        const pid_t pid = Start("frames 2\ndump " + dump + "\nsleep 120000\n");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(dump) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(dump)) << Errors();
        kill(pid, SIGTERM);
        if (twice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the first signal waits for the game";
            kill(pid, SIGTERM);
            EXPECT_EQ(WaitUpTo(pid, static_cast<int>(LeaveGraceSeconds) - 2), -SIGTERM);
        } else {
            EXPECT_EQ(WaitUpTo(pid, 60), -SIGTERM);
        }
    }
}

}  // namespace
}  // namespace velmar
