#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "app/MainForm.h"
#include "core/FileUtil.h"
#include "core/GamePaths.h"
#include "core/Screen.h"
#include "display/ImageList.h"
#include "menus/PictureOffer.h"
#include "platform/Platform.h"
#include "records/PictureFiles.h"
#include "support/MenuTestGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestGame;

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kPngHead("\x89PNG\r\n\x1a\n rest", 13);

TEST(PictureFile, ProblemsAreNamedInOneLine) {
    TempDir dir;
    testing::WriteJpeg(dir.Str() + "photo.jpeg", 40, 30);
    Write(dir.Path() / "shot.png", kPngHead);
    Write(dir.Path() / "notes.jpg", "plain text, named like a picture");
    Write(dir.Path() / "empty.jpg", "");
    fs::create_directories(dir.Path() / "album.jpg");
    struct Case {
        const char* name;
        const char* problem;
    };
    for (const Case c :
         {Case{"photo.jpeg", ""}, Case{"shot.png", ""}, Case{"notes.jpg", "Not a picture: notes.jpg"},
          Case{"empty.jpg", "Not a picture: empty.jpg"}, Case{"album.jpg", "A folder, not a picture: album.jpg"},
          Case{"gone.jpg", "No such file: gone.jpg"}})
        EXPECT_EQ(PictureFileProblem(dir.Str() + c.name), c.problem) << c.name;
    const std::string longName(60, 'a');
    EXPECT_EQ(ShortFileName("/x/" + longName + ".jpg"), std::string(40, 'a') + "...");
    // Cut before a character, never inside one: "é" is two bytes.
    EXPECT_EQ(ShortFileName(std::string(39, 'b') + "\xC3\xA9" + "c", 40), std::string(39, 'b') + "...");
}

// A picture swapped for a named pipe with no writer: sniffing, naming the
// problem and copying answer at once instead of waiting for a writer.
TEST(PictureFile, APipeNamedLikeAPictureNeverHoldsTheGame) {
    TempDir dir;
    const std::string pipe = dir.Str() + "photo.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int status = testing::RunWithin(10, [&] {
        if (SniffPicture(pipe) != nullptr) return 1;
        if (PictureFileProblem(pipe) != "Not a picture: photo.jpg") return 2;
        try {
            CopyIntoPictures(pipe, dir.Str() + "Images/");
            return 3;
        } catch (const InOutError&) {}
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(PictureFile, CopiesAreNeverMovedNorPutOverAnotherPicture) {
    TempDir dir;
    const std::string mine = dir.Str() + "mine/";
    fs::create_directories(dir.Path() / "in");
    fs::create_directories(dir.Path() / "other");
    testing::WriteJpeg(dir.Str() + "in/beach.jpg", 40, 30, 0x112233);
    testing::WriteJpeg(dir.Str() + "other/beach.jpg", 40, 30, 0xDDEEFF);
    const std::string first = CopyIntoPictures(dir.Str() + "in/beach.jpg", mine);
    EXPECT_EQ(first, mine + "beach.jpg");
    EXPECT_TRUE(fs::exists(dir.Path() / "in/beach.jpg"));  // copied, not moved
    EXPECT_EQ(Read(first), Read(dir.Path() / "in/beach.jpg"));
    // The same picture again is the same copy; another of that name gets a number.
    EXPECT_EQ(CopyIntoPictures(dir.Str() + "in/beach.jpg", mine), first);
    const std::string second = CopyIntoPictures(dir.Str() + "other/beach.jpg", mine);
    EXPECT_EQ(second, mine + "beach (2).jpg");
    EXPECT_EQ(Read(second), Read(dir.Path() / "other/beach.jpg"));
    EXPECT_EQ(Read(first), Read(dir.Path() / "in/beach.jpg"));
    // A picture already among the player's is used where it is.
    EXPECT_EQ(CopyIntoPictures(second, mine), second);
    // A name without a picture's ending gets one, so the folder search sees it.
    Write(dir.Path() / "in/download", kPngHead);
    EXPECT_EQ(CopyIntoPictures(dir.Str() + "in/download", mine), mine + "download.png");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(mine)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left";
        ++files;
    }
    EXPECT_EQ(files, 3u);
    EXPECT_THROW(CopyIntoPictures(dir.Str() + "in/missing.jpg", mine), std::exception);
}

struct OfferFixture : ::testing::Test {
    TempDir dir;
    std::string content, home;
    std::unique_ptr<TestGame> game;
    TMainForm* form = nullptr;
    void SetUp() override {
        content = dir.Str() + "share/";
        home = dir.Str() + "home/";
        fs::create_directories(content + "Images");
        fs::create_directories(dir.Path() / "desk");
        testing::WriteMenuArchives(content);
        // Sixteen samples: a photograph named "photo" lands on the second page.
        for (int i = 0; i < 16; ++i) testing::WriteJpeg(content + "Images/a" + std::to_string(10 + i) + ".jpg", 40, 30);
        testing::WriteJpeg(dir.Str() + "desk/photo.jpg", 64, 48, 0x804020);
    }
    void Start(std::vector<std::string> pictures) {
        FormOptions options{content, 7u, true, PerUserPaths(content, UserFolders{home, "", ""}), std::move(pictures)};
        game = std::make_unique<TestGame>(options);
        form = game->form.get();
    }
    std::string Copy() const { return home + ".local/share/velmar/Images/photo.jpg"; }
    // Frames until the copies made away from the frame loop are in the list.
    void WaitForCopies() {
        for (int i = 0; i < 5000 && form->pictureCopier && form->pictureCopier->Busy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game->Frame();
    }
    void Drop(const std::string& path) {
        PlatformEvent drop;
        drop.type = PlatformEvent::Type::DropFile;
        drop.path = path;
        game->platform.Push(drop);
        game->Frame();
    }
};

TEST_F(OfferFixture, PictureOnTheCommandLineIsCopiedAndChosenOnTheNewGameScreen) {
    Start({dir.Str() + "desk/photo.jpg"});
    EXPECT_EQ(form->shell.CurrentScreen, Screen::NewGame);
    WaitForCopies();
    ASSERT_TRUE(fs::exists(Copy()));
    EXPECT_TRUE(fs::exists(dir.Path() / "desk/photo.jpg"));
    ASSERT_EQ(form->menu.PictureList.size(), 17u);
    EXPECT_EQ(form->menu.PictureList[static_cast<size_t>(form->menu.PictureIndex)], Copy());
    EXPECT_EQ(form->menu.PictureIndex, 16);
    EXPECT_EQ(form->menu.CurrentPage, 2);
    EXPECT_GE(form->menu.Thumbnails[16], 0);  // its page is shown with its thumbnail
    game->Frames(20);
    EXPECT_TRUE(form->FatalError().empty());

    // Next time it is offered among the pictures without being named.
    game.reset();
    Start({});
    form->SetScreen(Screen::NewGame);
    EXPECT_EQ(form->menu.PictureList.back(), Copy());
}

// A photograph large enough for the thumbnail worker, dropped: its copy may
// be done before its thumbnail, which was asked for under the file's old
// path. The cell must still get its thumbnail.
TEST_F(OfferFixture, ADroppedPhotographCopiedBeforeItsThumbnailStillGetsOne) {
    Start({});
    form->SetScreen(Screen::NewGame);
    game->Frames(5);
    testing::WriteJpeg(dir.Str() + "desk/big.jpg", 1600, 1200);
    Drop(dir.Str() + "desk/big.jpg");
    for (int i = 0; i < 5000 && form->pictureCopier && form->pictureCopier->Busy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The copy is taken in before any frame has taken the thumbnail.
    CollectPictureCopies(*form);
    const std::string copy = home + ".local/share/velmar/Images/big.jpg";
    const auto index = static_cast<size_t>(form->menu.PictureIndex);
    ASSERT_EQ(form->menu.PictureList[index], copy);
    for (int i = 0; i < 5000 && form->menu.Thumbnails[index] < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game->Frame();
    }
    EXPECT_GE(form->menu.Thumbnails[index], 0);
}

TEST_F(OfferFixture, PictureDroppedOnAMenuIsChosenWithoutRemakingThumbnails) {
    Start({});
    form->SetScreen(Screen::NewGame);
    game->Frames(5);
    const int imagesBefore = form->artImages->Items().Count();
    testing::WriteJpeg(dir.Str() + "desk/a00.jpg", 40, 30);  // sorts first: every page shifts
    Drop(dir.Str() + "desk/a00.jpg");
    EXPECT_EQ(form->menu.PictureIndex, 0);
    EXPECT_EQ(form->menu.PictureList.size(), 17u);
    EXPECT_EQ(form->artImages->Items().Count(), imagesBefore + 1);  // only the new thumbnail

    form->SetScreen(Screen::MainMenu);
    Drop(dir.Str() + "desk/photo.jpg");
    EXPECT_EQ(form->shell.CurrentScreen, Screen::NewGame);
    WaitForCopies();
    EXPECT_EQ(form->menu.PictureList[static_cast<size_t>(form->menu.PictureIndex)], Copy());
    EXPECT_EQ(form->menu.CurrentPage, 2);
}

TEST_F(OfferFixture, APictureWhoseHeaderFailsIsNeitherOfferedNorCopied) {
    // A picture's signature on a picture no game could decode: one 4 GiB
    // file with a hole (read, it would take a gigabyte), one truncated header.
    const std::string giant = dir.Str() + "desk/giant.jpg", cut = dir.Str() + "desk/cut.png";
    fs::copy_file(dir.Str() + "desk/photo.jpg", giant);
    ASSERT_EQ(::truncate(giant.c_str(), off_t{4} << 30), 0);
    Write(cut, kPngHead);
    Start({giant});
    EXPECT_EQ(form->notice.Line, "This picture cannot be opened: giant.jpg");
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    game->Frames(2);  // shown: the next notice replaces it
    Drop(cut);
    EXPECT_EQ(form->notice.Line, "This picture cannot be opened: cut.png");
    EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    WaitForCopies();
    EXPECT_FALSE(fs::exists(home + ".local/share/velmar/Images/giant.jpg"));
    EXPECT_FALSE(fs::exists(home + ".local/share/velmar/Images/cut.png"));
}

TEST_F(OfferFixture, ACopyLeftByAKilledGameIsRemovedAtStart) {
    const std::string images = home + ".local/share/velmar/Images/";
    // A process that has ended: its copy can never be finished.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = images + ".velmar-copy-" + std::to_string(gone) + ".tmp";
    const std::string running = images + ".velmar-copy-" + std::to_string(::getppid()) + ".tmp";
    Write(stale, "half a photograph");
    Write(running, "another game's copy under way");
    Write(images + ".velmar-copy-notes.tmp", "not ours");
    Start({});
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(images + ".velmar-copy-notes.tmp"));
}

TEST_F(OfferFixture, DroppedFolderNonPictureOrDropOffTheMenusIsIgnoredWithANotice) {
    Start({});
    ASSERT_EQ(form->shell.CurrentScreen, Screen::Intro);
    Drop(dir.Str() + "desk/photo.jpg");
    EXPECT_EQ(form->shell.CurrentScreen, Screen::Intro);
    EXPECT_EQ(form->notice.Line, "Pictures can be dropped on the menus");
    EXPECT_FALSE(fs::exists(Copy()));

    form->SetScreen(Screen::MainMenu);
    Write(dir.Path() / "desk/readme.txt", "hello");
    struct Case {
        std::string path;
        const char* notice;
    };
    for (const Case& c : {Case{dir.Str() + "desk", "A folder, not a picture: desk"},
                          Case{dir.Str() + "desk/readme.txt", "Not a picture: readme.txt"}}) {
        Drop(c.path);
        EXPECT_EQ(form->notice.Line, c.notice);
        EXPECT_EQ(form->shell.CurrentScreen, Screen::MainMenu);
    }
    EXPECT_TRUE(form->FatalError().empty());
}

TEST_F(OfferFixture, WithoutAWritablePictureFolderThePictureIsPlayedFromWhereItIs) {
    Write(dir.Path() / "blocked", "a file where the folders should be");
    FormOptions options{content,
                        7u,
                        true,
                        PerUserPaths(content, UserFolders{home, dir.Str() + "blocked", dir.Str() + "blocked"}),
                        {dir.Str() + "desk/photo.jpg"}};
    game = std::make_unique<TestGame>(options);
    form = game->form.get();
    EXPECT_EQ(form->shell.CurrentScreen, Screen::NewGame);
    EXPECT_EQ(form->menu.PictureList[static_cast<size_t>(form->menu.PictureIndex)], dir.Str() + "desk/photo.jpg");
    EXPECT_NE(form->notice.Line.find("Cannot write to"), std::string::npos);
}

}  // namespace
}  // namespace velmar
