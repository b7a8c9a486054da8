/*
 * Tests where the game keeps its files, the folder of pictures it offers, how it treats a folder
 * it cannot write, and how it reads its command line. The path tests build folders under a TempDir
 * and call DecideGamePaths with the executable's folder, an optional data folder, the player's
 * folders and a writability check. The check is passed in as a function, so a read-only game
 * folder can be tested without changing file permissions. The PerUserGame tests run the game form
 * through testing::TestGame on menu archives written into a temporary content folder, and look
 * only at what ends up on disk.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "core/GamePaths.h"
#include "records/Config.h"
#include "records/PictureScan.h"
#include "support/MenuTestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Makes the parent folders first, so a single call can place a file deep in a tree that does not
// exist yet. The file holds one byte, which is enough for any existence check.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// These two stand in for the writability check given to DecideGamePaths, so each test chooses the
// answer regardless of the real permissions.
bool AlwaysWritable(const std::string&) { return true; }
bool NeverWritable(const std::string&) { return false; }

// Every test gets a fresh TempDir. The player's home is its "home" subfolder, so all per-user
// paths stay inside the temporary tree.
struct PathsFixture : ::testing::Test {
    TempDir dir;
    UserFolders user;
    void SetUp() override { user.home = dir.Str() + "home"; }
    std::string Root() const { return dir.Str(); }
};

TEST_F(PathsFixture, WritableGameFolderKeepsEverythingBesideTheExecutable) {
    Touch(dir.Path() / "game/velmar.dxg");
    // The executable's folder is given without a trailing slash. Every folder that comes back ends
    // in one, so later file names can be appended directly.
    const GamePaths paths = DecideGamePaths(Root() + "game", std::nullopt, user, AlwaysWritable);
    EXPECT_FALSE(paths.perUser);
    EXPECT_EQ(paths.content, Root() + "game/");
    EXPECT_EQ(paths.config, Root() + "game/");
    EXPECT_EQ(paths.saves, Root() + "game/");
    EXPECT_EQ(paths.images, Root() + "game/Images/");
    // A portable folder offers exactly one picture folder: its own Images.
    EXPECT_EQ(paths.pictureFolders, std::vector<std::string>{Root() + "game/Images/"});
    EXPECT_EQ(paths.fonts, Root() + "game/fonts/");
}

TEST_F(PathsFixture, ReadOnlyGameFolderIsReadFromAndWrittenPerUser) {
    Touch(dir.Path() / "game/velmar.dxg");
    // The game folder holds the archive, but the check says it is not writable. Content is still
    // read from there, while the configuration, the saves and the player's Images move under HOME.
    const GamePaths paths = DecideGamePaths(Root() + "game/", std::nullopt, user, NeverWritable);
    EXPECT_TRUE(paths.perUser);
    EXPECT_EQ(paths.content, Root() + "game/");
    EXPECT_EQ(paths.config, Root() + "home/.config/velmar/");
    EXPECT_EQ(paths.saves, Root() + "home/.local/share/velmar/");
    EXPECT_EQ(paths.images, Root() + "home/.local/share/velmar/Images/");
    // The shipped Images come first and the player's own come second.
    const std::vector<std::string> folders{Root() + "game/Images/", Root() + "home/.local/share/velmar/Images/"};
    EXPECT_EQ(paths.pictureFolders, folders);
}

TEST_F(PathsFixture, InstalledCopyReadsShareAndWritesTheXdgFolders) {
    Touch(dir.Path() / "usr/share/velmar/velmar.dxg");
    fs::create_directories(dir.Path() / "usr/bin");
    user.xdgConfigHome = Root() + "cfg";
    user.xdgDataHome = Root() + "data/";
    // Writable or not, the prefix is never written to.
    const GamePaths paths = DecideGamePaths(Root() + "usr/bin/", std::nullopt, user, AlwaysWritable);
    EXPECT_TRUE(paths.perUser);
    EXPECT_EQ(paths.content, Root() + "usr/share/velmar/");
    // xdgConfigHome has no trailing slash and xdgDataHome has one; both produce the same form, the
    // base plus "velmar/".
    EXPECT_EQ(paths.config, Root() + "cfg/velmar/");
    EXPECT_EQ(paths.saves, Root() + "data/velmar/");
    EXPECT_EQ(paths.images, Root() + "data/velmar/Images/");
    EXPECT_EQ(paths.pictureFolders.front(), Root() + "usr/share/velmar/Images/");

    // A relative XDG value is no base folder: the defaults under HOME apply.
    user.xdgConfigHome = "relative/cfg";
    user.xdgDataHome = "";
    // An empty XDG value falls back to the HOME default in the same way as a relative one.
    const GamePaths fallback = DecideGamePaths(Root() + "usr/bin", std::nullopt, user, AlwaysWritable);
    EXPECT_EQ(fallback.config, Root() + "home/.config/velmar/");
    EXPECT_EQ(fallback.saves, Root() + "home/.local/share/velmar/");
}

TEST_F(PathsFixture, DataFolderStandsForTheExecutablesFolder) {
    Touch(dir.Path() / "usr/share/velmar/velmar.dxg");
    Touch(dir.Path() / "copy/velmar.dxg");
    // Even with an installed copy present beside usr/bin, the data folder takes the executable
    // folder's place, so the portable rules apply to "copy".
    const GamePaths paths = DecideGamePaths(Root() + "usr/bin", Root() + "copy", user, AlwaysWritable);
    EXPECT_FALSE(paths.perUser);
    EXPECT_EQ(paths.content, Root() + "copy/");
    // A data folder that is not writable still sends the configuration to the per-user folder
    // under HOME.
    EXPECT_EQ(DecideGamePaths(Root() + "usr/bin", Root() + "copy", user, NeverWritable).config,
              Root() + "home/.config/velmar/");
}

TEST_F(PathsFixture, FolderWithoutContentStaysTheGameFolder) {
    // Loading the archives then names the missing file.
    const GamePaths paths = DecideGamePaths(Root() + "empty", std::nullopt, user, NeverWritable);
    EXPECT_EQ(paths.content, Root() + "empty/");
    EXPECT_FALSE(paths.perUser);
}

TEST_F(PathsFixture, PreparingMakesThePlayersFoldersOrSaysWhyNot) {
    Touch(dir.Path() / "game/velmar.dxg");
    const GamePaths paths = DecideGamePaths(Root() + "game", std::nullopt, user, NeverWritable);
    // An empty notice means every folder was made. The two is_directory checks confirm that the
    // folders are really there.
    EXPECT_EQ(PrepareWritableFolders(paths), "");
    EXPECT_TRUE(fs::is_directory(paths.config));
    EXPECT_TRUE(fs::is_directory(paths.images));

    // A data home that is a file cannot hold folders, whoever runs the test.
    Touch(dir.Path() / "blocked");
    user.xdgDataHome = Root() + "blocked";
    const GamePaths blocked = DecideGamePaths(Root() + "game", std::nullopt, user, NeverWritable);
    const std::string notice = PrepareWritableFolders(blocked);
    EXPECT_NE(notice.find("Cannot write to " + Root() + "blocked/velmar/"), std::string::npos) << notice;
}

TEST(PictureFolders, AreOfferedTogetherSortedByFileName) {
    TempDir dir;
    for (const char* p : {"samples/beach.jpg", "samples/tower.jpg", "mine/cat.jpg", "mine/beach.jpg", "mine/zoo.jpg"})
        Touch(dir.Path() / p);
    const std::string samples = dir.Str() + "samples/", mine = dir.Str() + "mine/";
    // Files from both folders are merged into one list sorted by file name alone. Two files named
    // beach.jpg are both kept, with the samples folder first because it comes first in the
    // argument list.
    const std::vector<std::string> expected{samples + "beach.jpg", mine + "beach.jpg", mine + "cat.jpg",
                                            samples + "tower.jpg", mine + "zoo.jpg"};
    // A folder that does not exist adds nothing and raises nothing.
    EXPECT_EQ(ListPictures(std::vector<std::string>{samples, mine, dir.Str() + "missing/"}), expected);
    // A portable folder names its Images once.
    EXPECT_EQ(ListPictures(std::vector<std::string>{mine, dir.Str() + "mine"}).size(), 3u);
}

TEST(PerUserGame, WritesNothingBesideItsContentAndReadsTheShippedFirstConfig) {
    TempDir dir;
    const std::string content = dir.Str() + "share/";
    fs::create_directories(content);
    testing::WriteMenuArchives(content);
    Settings shipped;
    shipped.GridSizeCode = 4;
    RecordsState records;
    SetFirstInstalledRecords(records);
    // A shipped configuration with GridSizeCode 4 is written into the read-only content folder,
    // using the same ConfigBytes writer the game uses.
    std::ofstream(content + ConfigFileName, std::ios::binary) << ConfigBytes(shipped, records);
    UserFolders user{dir.Str() + "home", "", ""};
    // PerUserPaths points the writable folders under dir/home, so any write that lands in the
    // content folder would show up in the checks that follow.
    FormOptions options{content, 7u, true, PerUserPaths(content, user), {}};
    {
        testing::TestGame game(options);
        // The first start takes its settings from the shipped file, because no per-user
        // configuration exists yet.
        EXPECT_EQ(game.form->settings.GridSizeCode, 4);
        EXPECT_TRUE(fs::is_directory(dir.Path() / "home/.local/share/velmar/Images"));
        game.form->settings.GridSizeCode = 2;
        // The code changes the setting and then leaves through LeaveProgram, which is where the
        // configuration is written. The inner scope ends the game before the files are checked.
        game.form->LeaveProgram();
    }
    EXPECT_TRUE(fs::exists(dir.Path() / "home/.config/velmar/velmar.cfg"));
    std::ifstream shippedFile(content + ConfigFileName, std::ios::binary);
    const std::string shippedBytes((std::istreambuf_iterator<char>(shippedFile)), std::istreambuf_iterator<char>());
    Settings reread;
    ASSERT_TRUE(ReadConfig(shippedBytes, reread, records));
    EXPECT_EQ(reread.GridSizeCode, 4);  // the shipped file is only read
    testing::TestGame again(options);
    EXPECT_EQ(again.form->settings.GridSizeCode, 2);
}

TEST(PerUserGame, UnwritableFoldersGiveANoticeAndTheGameGoesOnWithoutSaving) {
    TempDir dir;
    const std::string content = dir.Str() + "share/";
    fs::create_directories(content);
    testing::WriteMenuArchives(content);
    Touch(dir.Path() / "blocked");
    // Both XDG folders point at a regular file, so no per-user folder can be created.
    UserFolders user{dir.Str() + "home", dir.Str() + "blocked", dir.Str() + "blocked"};
    testing::TestGame game(FormOptions{content, 7u, true, PerUserPaths(content, user), {}});
    EXPECT_NE(game.form->notice.Line.find("Cannot write to"), std::string::npos);
    // Thirty frames with the notice showing must not turn into a fatal error.
    game.Frames(30);
    EXPECT_TRUE(game.form->FatalError().empty());
    game.form->LeaveProgram();  // no error: nothing is written
    EXPECT_TRUE(game.form->FatalError().empty());
    // "blocked" is still a plain file, and no configuration was written into the content folder as
    // a fallback.
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "blocked"));
    EXPECT_FALSE(fs::exists(content + ConfigFileName));
}

TEST(CommandLineWords, AreReadOrRefusedInOneLine) {
    using A = CommandLine::Action;
    // One row per argument list. For Refuse rows only the action and the problem text are checked;
    // the other fields are ignored.
    struct Case {
        std::vector<std::string> args;
        A action;
        bool window;
        std::optional<std::string> data;
        std::vector<std::string> pictures;
    };
    const std::vector<Case> cases{
        {{}, A::Play, false, std::nullopt, {}},
        {{"--window", "a.jpg", "b c.png"}, A::Play, true, std::nullopt, {"a.jpg", "b c.png"}},
        {{"--data", "/opt/v", "x.jpg"}, A::Play, false, "/opt/v", {"x.jpg"}},
        {{"--data=/opt/v"}, A::Play, false, "/opt/v", {}},
        {{"--", "--window", "-"}, A::Play, false, std::nullopt, {"--window", "-"}},
        {{"--version"}, A::Version, false, std::nullopt, {}},
        {{"--version", "--help"}, A::Help, false, std::nullopt, {}},
        {{"-h"}, A::Help, false, std::nullopt, {}},
        {{"--fullscreen"}, A::Refuse, false, std::nullopt, {}},
        {{"-x", "a.jpg"}, A::Refuse, false, std::nullopt, {}},
        {{"--data"}, A::Refuse, false, std::nullopt, {}},
        {{"--data="}, A::Refuse, false, std::nullopt, {}},
        {{""}, A::Refuse, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string words = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.action, c.action) << words;
        // A refusal must explain itself in exactly one line: the problem is non-empty and contains
        // no newline.
        if (c.action == A::Refuse) {
            EXPECT_FALSE(line.problem.empty()) << words;
            EXPECT_EQ(line.problem.find('\n'), std::string::npos) << words;
            continue;
        }
        EXPECT_EQ(line.window, c.window) << words;
        EXPECT_EQ(line.dataFolder, c.data) << words;
        EXPECT_EQ(line.pictures, c.pictures) << words;
    }
    // The problem text quotes the word that was refused.
    EXPECT_NE(ParseCommandLine({"--bogus"}).problem.find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace velmar
