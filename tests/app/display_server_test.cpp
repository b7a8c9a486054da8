// The real game in a real window: when the X server goes away under it, the
// game leaves in its own order, keeping the game in progress, as it does on
// a signal. Needs Xvfb (skipped without it): the test starts one of its own
// and ends it while the game runs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "records/RecordsGame.h"
#include "records/ResumeFile.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::ReadAll;

// Runs a program to its end; its errors are added to `errors`.
int RunProgram(const std::vector<std::string>& args, const std::string& errors, const std::string& display = "") {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// An X server of the test's own, on a display number no other server holds.
struct OwnXServer {
    pid_t pid = -1;
    std::string display;
    explicit OwnXServer(const std::string& errors) {
        for (int n = 200 + getpid() % 500; n < 1000 && display.empty(); n += 7) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0) {
                const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (log >= 0) dup2(log, 2);
                execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 200 && !fs::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fs::exists(socket)) {
                display = name;
            } else {
                End();
            }
        }
    }
    void End() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~OwnXServer() { End(); }
};

TEST(DisplayServer, LosingTheXServerKeepsTheGameInProgress) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    fs::create_directories(game);
    for (const auto& entry : fs::directory_iterator(VELMAR_GAME_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "velmar" || name == "velmar.cfg" || name.ends_with(".sav") || name.ends_with(".damaged") ||
            name.ends_with(".tmp") || name == "velmar.lock")
            continue;
        fs::copy(entry.path(), game / name, fs::copy_options::recursive);
    }
    testing::WriteFreshConfig(game.string() + "/");
    const std::string errors = (dir.Path() / "errors.txt").string();
    // A game in progress, left in order by the driver.
    const fs::path script = dir.Path() / "script.txt";
    std::ofstream(script) << "key Escape\nwait 1500\nclick 400 240\nwait 2500\nclick 630 250\nwait 300\n"
                             "click 670 560\nwait 2500\nexpect GridN 3\nsolve 2\nclose\n";
    ASSERT_EQ(RunProgram({std::string(VELMAR_BIN_DIR) + "/velmar-drive", "--seed", "5", VELMAR_GAME_DIR,
                          script.string(), "--", "--data", game.string()},
                         errors),
              0)
        << ReadAll(errors);
    const fs::path resume = game / ResumeFileName;
    struct stat before {};
    ASSERT_EQ(stat(resume.c_str(), &before), 0);

    OwnXServer x(errors);
    ASSERT_FALSE(x.display.empty());
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) dup2(fd, 2);
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string velmar = std::string(VELMAR_GAME_DIR) + "/velmar";
        execl(velmar.c_str(), velmar.c_str(), "--window", "--data", game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The window is up, and the game with it (the kept game came back).
    bool shown = false;
    for (int i = 0; i < 150 && !shown; ++i) {
        shown = RunProgram({"/usr/bin/xdotool", "search", "--name", "Velmar 4000"}, "/dev/null", x.display) == 0;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    x.End();

    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the game did not leave without its X server";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown) << ReadAll(errors);
    ASSERT_TRUE(WIFEXITED(status)) << ReadAll(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(errors);
    // The leave wrote the game in progress again (a new file took its name).
    struct stat after {};
    ASSERT_EQ(stat(resume.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << ReadAll(errors);
    const std::string kept = ReadAll(resume);
    EXPECT_NO_THROW(DecodeResumedGame(std::vector<uint8_t>(kept.begin(), kept.end())));
}

}  // namespace
}  // namespace velmar
