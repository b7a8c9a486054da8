// One game per set of files: the lock on the folders the game writes, and a
// later start handing its pictures to the game that runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

#include "app/OneGameLaunch.h"
#include "core/OneGame.h"
#include "core/Screen.h"
#include "records/RecordsGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::ReadAll;

// A child process that holds the folder's lock until told to go: the first
// copy of the game, as another process sees it.
struct LockHolder {
    // Stays -1 when pipes cannot be made or the child does not report holding the lock, so tests
    // check `pid > 0` before relying on the holder.
    pid_t pid = -1;
    // Write end of the "go" pipe; closing it is the only signal that lets the child leave.
    int release = -1;

    // Uses two pipes: the child reports on "ready" whether it got the lock, then blocks on "go"
    // until the parent's end closes.
    explicit LockHolder(const std::string& folder) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid = fork();
        // Child side: it closes the pipe ends it does not use, so the parent's read on "ready"
        // returns 0 if the child dies before writing.
        if (pid == 0) {
            close(ready[0]);
            close(go[1]);
            FolderLock lock(folder);
            const char held = lock.state() == FolderLock::State::Held ? 'y' : 'n';
            // Exit code 2 marks a child that could not send its report.
            if (write(ready[1], &held, 1) != 1) _exit(2);
            char c;
            // `read` returns 0 at end of file once `release` is closed, and that ends the loop;
            // only a negative return (such as an interrupted call) reads again.
            while (read(go[0], &c, 1) < 0) {}
            // `_exit` skips the lock's destructor, so only the end of the process frees the lock,
            // as the first copy of the game is seen from outside.
            _exit(0);
        }
        // Parent closes the ends it does not use; otherwise its own open `ready[1]` would keep the
        // read below from ever seeing end of file.
        close(ready[1]);
        close(go[0]);
        release = go[1];
        char held = 0;
        // A reply other than 'y', or no reply at all, leaves `pid` at -1.
        if (read(ready[0], &held, 1) != 1 || held != 'y') pid = -1;
        close(ready[0]);
    }
    // The first copy leaves (its lock goes with the process).
    void Leave() {
        // Closing first unblocks the child; waiting before closing would hang forever. Both fields
        // are reset, so a second call and the destructor do nothing.
        if (release >= 0) close(release);
        release = -1;
        if (pid > 0) waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~LockHolder() { Leave(); }
};

GamePaths PathsIn(const std::string& folder) { return PortablePaths(folder); }

TEST(OneGame, TheFolderLockIsHeldByOneCopyAtATimeAndGoesWithIt) {
    TempDir dir;
    {
        LockHolder first(dir.Str());
        ASSERT_GT(first.pid, 0);
        // Same folder, held by another process: Busy.
        EXPECT_EQ(FolderLock(dir.Str()).state(), FolderLock::State::Busy);
        // Another folder is another set of files: games run side by side.
        TempDir other;
        FolderLock beside(other.Str());
        EXPECT_EQ(beside.state(), FolderLock::State::Held);
        // Returns only after the child has exited, so the lock is already gone for the checks
        // below.
        first.Leave();
        // The lock file stays; the lock does not.
        EXPECT_TRUE(fs::exists(dir.Path() / LockFileName));
        EXPECT_EQ(FolderLock(dir.Str()).state(), FolderLock::State::Held);
    }
    // A second game object of the same process is a second copy too.
    FolderLock first(dir.Str());
    ASSERT_EQ(first.state(), FolderLock::State::Held);
    EXPECT_EQ(FolderLock(dir.Str()).state(), FolderLock::State::Busy);
    // The hold moves with the object; the moved-from object frees nothing.
    FolderLock moved = std::move(first);
    EXPECT_EQ(FolderLock(dir.Str()).state(), FolderLock::State::Busy);
    // Assigning an empty lock drops the hold, so the folder is free again.
    moved = FolderLock();
    EXPECT_EQ(FolderLock(dir.Str()).state(), FolderLock::State::Held);
}

TEST(OneGame, ALockFileThatIsNoFileIsNeverOpenedThrough) {
    struct Case {
        const char* what;
        // Turns `folder / LockFileName` into something other than a plain file; `outside` lets a
        // link point out of the folder.
        std::function<void(const fs::path& folder, const fs::path& outside)> make;
    };
    const std::vector<Case> cases = {
        {"a link to a file elsewhere",
         [](const fs::path& folder, const fs::path& outside) {
             fs::create_symlink(outside / "precious", folder / LockFileName);
         }},
        {"a dangling link",
         [](const fs::path& folder, const fs::path& outside) {
             fs::create_symlink(outside / "new", folder / LockFileName);
         }},
        {"a pipe", [](const fs::path& folder, const fs::path&) { mkfifo((folder / LockFileName).c_str(), 0600); }},
        {"a folder", [](const fs::path& folder, const fs::path&) { fs::create_directory(folder / LockFileName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder, outside;
        std::ofstream(outside.Path() / "precious") << "kept";
        c.make(folder.Path(), outside.Path());
        EXPECT_EQ(FolderLock(folder.Str()).state(), FolderLock::State::Unavailable);
        // Nothing written through a link to the file outside.
        EXPECT_EQ(ReadAll(outside.Path() / "precious"), "kept");
        // A dangling link must not create its target.
        EXPECT_FALSE(fs::exists(outside.Path() / "new"));
        // Nothing is locked there: the game plays, as in a folder it cannot write.
        const GameClaim claim = ClaimGameFiles(PathsIn(folder.Str()), {});
        EXPECT_EQ(claim.outcome, GameClaim::Outcome::Play);
    }
    EXPECT_EQ(FolderLock("/nonexistent/folder/").state(), FolderLock::State::Unavailable);
}

TEST(OneGame, ASecondStartWithoutPicturesSaysTheGameRuns) {
    TempDir dir;
    LockHolder first(dir.Str());
    ASSERT_GT(first.pid, 0);
    // An empty picture list means nothing is handed over, so the start only reports that the game
    // runs.
    const GameClaim claim = ClaimGameFiles(PathsIn(dir.Str()), {});
    EXPECT_EQ(claim.outcome, GameClaim::Outcome::AlreadyRunning);
    EXPECT_NE(claim.message.find("already running"), std::string::npos) << claim.message;
    EXPECT_TRUE(claim.locks.empty());
    EXPECT_FALSE(fs::exists(dir.Path() / GivenFolderName)) << "nothing handed over";

    // Per user, the saves have a folder of their own: it is locked too.
    TempDir config, saves;
    GamePaths split = PathsIn(dir.Str());
    split.config = config.Str();
    // Saves in the folder the first copy locked: refused even though config is free.
    split.saves = dir.Str();
    EXPECT_EQ(ClaimGameFiles(split, {}).outcome, GameClaim::Outcome::AlreadyRunning);
    split.saves = saves.Str();
    // Kept alive so its two locks (config and saves) hold during the next claim, which is then
    // AlreadyRunning.
    const GameClaim free = ClaimGameFiles(split, {});
    EXPECT_EQ(free.outcome, GameClaim::Outcome::Play);
    EXPECT_EQ(free.locks.size(), 2u);
    EXPECT_EQ(ClaimGameFiles(split, {}).outcome, GameClaim::Outcome::AlreadyRunning);
}

TEST(OneGame, AStartThatFindsTheFirstGoneWhileItWaitsPlaysItsPicturesItself) {
    TempDir dir;
    LockHolder first(dir.Str());
    ASSERT_GT(first.pid, 0);
    std::thread leave([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.Leave();
    });
    // The claim waits up to 30 s for the first copy to take the pictures; the holder leaves after
    // about 300 ms, so the claim wins the lock instead.
    const GameClaim claim = ClaimGameFiles(PathsIn(dir.Str()), {"/pictures/beach.jpg"}, std::chrono::seconds(30));
    leave.join();
    EXPECT_EQ(claim.outcome, GameClaim::Outcome::Play);
    EXPECT_FALSE(claim.locks.empty());
    // Once the claim plays, its own handed-over request must not stay in the box.
    EXPECT_FALSE(PicturesHandedOver(dir.Str())) << "the request is withdrawn";
}

TEST(OneGame, RequestsAreTakenInOrderAndNothingButSmallFilesIsRead) {
    TempDir dir;
    // `a` and `b` are request names; `RequestTaken` is false until the running game reads them.
    const std::string a = HandPicturesOver(dir.Str(), {"/p/one.jpg", "/p/two.png"});
    const std::string b = HandPicturesOver(dir.Str(), {"/p/three.jpg"});
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_FALSE(RequestTaken(a));
    const fs::path box = dir.Path() / GivenFolderName;
    TempDir outside;
    std::ofstream(outside.Path() / "secret") << std::string("/etc/passwd") + '\0';
    // What else may lie in the box: each is removed unread.
    fs::create_symlink(outside.Path() / "secret", box / "given-zz-link");
    mkfifo((box / "given-zz-pipe").c_str(), 0600);
    std::ofstream(box / "given-zz-large") << std::string(MaxGivenRequestBytes + 1, '/');
    // A relative entry discards the whole file, so the valid-looking "/p/cut" after it is not
    // taken either.
    std::ofstream(box / "given-zz-relative") << std::string("relative.jpg") + '\0' + "/p/cut";
    std::ofstream(box / "part-00-unfinished") << std::string("/p/never.jpg") + '\0';

    ASSERT_TRUE(PicturesHandedOver(dir.Str()));
    const std::vector<std::string> taken = TakeHandedPictures(dir.Str());
    // The paths of `a` come before those of `b`, each request in its own order.
    EXPECT_EQ(taken, (std::vector<std::string>{"/p/one.jpg", "/p/two.png", "/p/three.jpg"}));
    EXPECT_TRUE(RequestTaken(a));
    EXPECT_TRUE(RequestTaken(b));
    EXPECT_FALSE(PicturesHandedOver(dir.Str()));
    EXPECT_EQ(ReadAll(outside.Path() / "secret"), std::string("/etc/passwd") + '\0');

    // A box that is a link is not looked into.
    TempDir linked;
    fs::create_directory(outside.Path() / "box");
    fs::create_symlink(outside.Path() / "box", linked.Path() / GivenFolderName);
    // An empty name means the request was refused; nothing is written through the link.
    EXPECT_TRUE(HandPicturesOver(linked.Str(), {"/p/x.jpg"}).empty());
    EXPECT_TRUE(fs::is_empty(outside.Path() / "box"));
}

// The running game takes what a later start hands it: on a menu the first
// picture is chosen on the new-game screen; during play the pictures wait.
struct HandOverFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<testing::RecordsGame> game;
    std::string given;

    void SetUp() override {
        testing::PrepareRecordsFolder(dir.Str());
        fs::create_directories(dir.Path() / "elsewhere");
        given = (dir.Path() / "elsewhere" / "given.jpg").string();
        // The copy sits outside Images, so the game can only learn of it by the handover.
        fs::copy_file(dir.Path() / "Images" / "pic.jpg", given);
        game = std::make_unique<testing::RecordsGame>(dir.Str());
    }
    bool Offered(const std::string& name) {
        const auto& list = game->form->menu.PictureList;
        return std::any_of(list.begin(), list.end(), [&](const std::string& p) { return p.ends_with(name); });
    }
    std::string Chosen() {
        const auto& menu = game->form->menu;
        // A negative PictureIndex, e.g. -1, becomes SIZE_MAX after the cast, fails the bound, and
        // gives "".
        const auto i = static_cast<size_t>(menu.PictureIndex);
        return i < menu.PictureList.size() ? menu.PictureList[i] : "";
    }
};

TEST_F(HandOverFixture, ASecondStartHandsItsPictureToTheRunningGameAndLeaves) {
    TMainForm& form = *game->form;
    form.SetScreen(Screen::MainMenu);
    // This process holds the lock, so the driver started below finds the game running.
    FolderLock lock(dir.Str());
    ASSERT_EQ(lock.state(), FolderLock::State::Held);
    // The second start is the driver, run as the game is, with the picture.
    const std::string script = dir.Str() + "script.txt";
    std::ofstream(script) << "frames 1\n";
    const std::string drive = std::string(VELMAR_BIN_DIR) + "/velmar-drive";
    const std::string errors = dir.Str() + "stderr.txt";
    // The child becomes the second start: stderr goes to a file, and the picture follows "--".
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        execl(drive.c_str(), drive.c_str(), dir.Str().c_str(), script.c_str(), "--", given.c_str(),
              static_cast<char*>(nullptr));
        // 127 marks an exec that failed.
        _exit(127);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Frames must keep running while waiting: the driver waits for the running game to take its
    // request, so a plain blocking `waitpid` would never return. If the 60 s deadline passes,
    // `status` stays 0 and the exit-code check fails.
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        game->Frame(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status)) << ReadAll(errors);
    // Exit code 5 is the driver's result for pictures handed to the running game.
    EXPECT_EQ(WEXITSTATUS(status), 5) << ReadAll(errors);
    EXPECT_NE(ReadAll(errors).find("handed to the running game"), std::string::npos) << ReadAll(errors);
    // One more frame lets the menu act on the picture it took.
    game->Frame(16);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::NewGame);
    EXPECT_TRUE(Chosen().ends_with("given.jpg")) << Chosen();
    EXPECT_FALSE(PicturesHandedOver(dir.Str()));
}

TEST_F(HandOverFixture, PicturesHandedOverDuringPlayWaitForTheMenus) {
    TMainForm& form = *game->form;
    game->StartPuzzle();
    ASSERT_EQ(form.shell.CurrentScreen, Screen::Play);
    ASSERT_FALSE(HandPicturesOver(dir.Str(), {given}).empty());
    // During play the request is read at once, but the picture is only held; the screen stays
    // Play.
    game->Frame(16);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::Play);
    EXPECT_FALSE(Offered("given.jpg"));
    EXPECT_NE(form.notice.Line.find("opens on the menus"), std::string::npos) << form.notice.Line;
    EXPECT_FALSE(PicturesHandedOver(dir.Str())) << "taken at once, kept by the game";
    form.SetScreen(Screen::MainMenu);
    // Back on a menu, the held picture opens the new-game screen.
    game->Frame(16);
    EXPECT_EQ(form.shell.CurrentScreen, Screen::NewGame);
    EXPECT_TRUE(Chosen().ends_with("given.jpg")) << Chosen();
}

}  // namespace
}  // namespace velmar
