// velmar.cfg is written as soon as something changes, so it must hold only
// what the player confirmed: a slot name once its save is made, options once
// their screen is left with OK. And once a save is made, its name stands.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "records/Config.h"
#include "records/RecordsGame.h"
#include "records/SettingsFile.h"
#include "records/SlotFile.h"
#include "ui/BackgroundWriter.h"

namespace velmar {
namespace {

using testing::RecordsGame;
using testing::TempDir;

constexpr int OkX = 700, OkY = 560, BackX = 100, BackY = 560;
int SlotY(int slot) { return slot * 38 + 185; }

// A game folder of its own for each case.
struct Folder {
    TempDir dir;
    Folder() {
        testing::PrepareRecordsFolder(dir.Str());
        // The options screen's images too.
        std::vector<std::string> images = testing::RecordsImageNames();
        for (const char* name : {"options", "volume", "volumebar"}) images.push_back(name);
        testing::WriteArchives(dir.Str(), images, {"vodivezaved", "click", "click2"});
    }
    std::string Str() const { return dir.Str(); }
};

struct ConfirmedChoicesFixture : ::testing::Test {
    // What a kill now would leave on the disk.
    struct OnDisk {
        Settings settings;
        RecordsState records;
    };
    static OnDisk Disk(RecordsGame& game) {
        game.form->writer->Flush();
        std::ifstream in(game.form->shell.Paths.config + ConfigFileName, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        OnDisk disk;
        SetFirstInstalledRecords(disk.records);
        EXPECT_TRUE(ReadConfig(bytes, disk.settings, disk.records));
        return disk;
    }
    static void Close(RecordsGame& game) {
        PlatformEvent quit;
        quit.type = PlatformEvent::Type::Quit;
        game.platform.Push(quit);
        game.Frame(16);
        ASSERT_TRUE(game.form->shell.Closed);
    }
    static void RunUntilLeft(RecordsGame& game, Screen screen) {
        for (int i = 0; i < 200 && game.form->shell.CurrentScreen == screen; ++i) game.Frame(16);
    }
};

// A name typed but not saved, then a kill or the window closed: the slot
// stays as it was, on the disk as in the next run. A name saved is there.
TEST_F(ConfirmedChoicesFixture, ASlotNameReachesTheFileWithItsSave) {
    for (const char* typed : {"", "half"}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        Folder dir;
        RecordsGame game(dir.Str());
        game.StartPuzzle(1, false);
        game.form->SetScreen(Screen::SaveGame);
        game.Frames(30, 16);
        game.Click(200, SlotY(4));
        game.Type(typed);
        game.Frames(5, 16);
        ASSERT_EQ(game.form->records.SlotNames[4], typed);
        EXPECT_EQ(Disk(game).records.SlotNames[4], "Empty Slot") << "killed while typing";
        Close(game);
        EXPECT_EQ(Disk(game).records.SlotNames[4], "Empty Slot") << "window closed while typing";
        EXPECT_FALSE(std::filesystem::exists(dir.Str() + SlotFileName(4)));
    }
    Folder dir;
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.form->SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, SlotY(4));
    game.Type("done");
    game.Click(OkX, OkY);
    game.Frames(3, 16);
    ASSERT_TRUE(std::filesystem::exists(dir.Str() + SlotFileName(4)));
    EXPECT_EQ(Disk(game).records.SlotNames[4], "done") << "killed during the saved notice";
}

// Options tried and not confirmed: neither a kill nor closing the window on
// the options screen keeps them; OK does.
TEST_F(ConfirmedChoicesFixture, OptionsReachTheFileWithOk) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "left with OK" : "window closed");
        Folder dir;
        RecordsGame game(dir.Str());
        TMainForm& f = *game.form;
        const Settings before = Disk(game).settings;
        f.SetScreen(Screen::Options);
        game.Frames(30, 16);
        game.Click(300, 285);  // Rotate pieces: Yes/No
        game.Click(580, 355);  // the music volume
        ASSERT_NE(f.settings.RotatePieces, before.RotatePieces);
        ASSERT_NE(f.settings.MusicVolume, before.MusicVolume);
        game.Frames(5, 16);
        EXPECT_EQ(Disk(game).settings.RotatePieces, before.RotatePieces) << "killed on the options screen";
        EXPECT_EQ(Disk(game).settings.MusicVolume, before.MusicVolume);
        if (ok) {
            game.Click(OkX, OkY);
            RunUntilLeft(game, Screen::Options);
            game.Frame(16);
            EXPECT_EQ(Disk(game).settings.RotatePieces, !before.RotatePieces);
            EXPECT_EQ(Disk(game).settings.MusicVolume, f.settings.MusicVolume);
        } else {
            Close(game);
            EXPECT_EQ(Disk(game).settings.RotatePieces, before.RotatePieces);
            EXPECT_EQ(Disk(game).settings.MusicVolume, before.MusicVolume);
        }
    }
}

// A setting of settings.ini shown on the options screen is confirmed as the
// options are: the file keeps it once the screen is left with OK, and Back
// gives back the value the screen found.
TEST_F(ConfirmedChoicesFixture, SettingsReachTheirFileWithOk) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "left with OK" : "left with Back");
        Folder dir;
        RecordsGame game(dir.Str());
        TMainForm& f = *game.form;
        const std::string path = f.shell.Paths.config + SettingsFileName;
        auto onDisk = [&] {
            f.writer->Flush();
            std::ifstream in(path, std::ios::binary);
            return ReadSettings(std::string(std::istreambuf_iterator<char>(in), {})).values.RepeatMusic;
        };
        ASSERT_FALSE(onDisk());
        f.SetScreen(Screen::Options);
        game.Frames(30, 16);
        f.preferences.RepeatMusic = true;  // as a switch on the screen would
        game.Frames(5, 16);
        EXPECT_FALSE(onDisk()) << "killed on the options screen";
        game.Click(ok ? OkX : BackX, ok ? OkY : BackY);
        RunUntilLeft(game, Screen::Options);
        game.Frame(16);
        EXPECT_EQ(f.preferences.RepeatMusic, ok);
        EXPECT_EQ(onDisk(), ok);
    }
}

// "Game saved" is followed by the buttons' press and slide (about 435 ms):
// neither Escape nor a click on another slot then may take the saved name
// back or leave another slot named without a file.
TEST_F(ConfirmedChoicesFixture, ASavedNameStandsWhileTheScreenLeaves) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "a click on slot 4");
        Folder run;
        RecordsGame game(run.Str());
        TMainForm& f = *game.form;
        game.StartPuzzle(1, false);
        f.SetScreen(Screen::SaveGame);
        game.Frames(30, 16);
        game.Click(200, SlotY(3));
        game.Type("abc");
        game.Click(OkX, OkY);
        ASSERT_TRUE(f.records.SavedNoticeShown);
        for (int i = 0; i < 100 && f.records.SavedNoticeShown; ++i) game.Frame(16);
        ASSERT_EQ(f.shell.CurrentScreen, Screen::SaveGame);
        if (escape)
            game.Key(vk::Escape);
        else
            game.Click(200, SlotY(4));
        RunUntilLeft(game, Screen::SaveGame);
        EXPECT_EQ(f.shell.CurrentScreen, Screen::MainMenu);
        EXPECT_EQ(f.records.SlotNames[3], "abc");
        EXPECT_EQ(f.records.SlotNames[4], "Empty Slot");
        EXPECT_TRUE(std::filesystem::exists(run.Str() + SlotFileName(3)));
        EXPECT_FALSE(std::filesystem::exists(run.Str() + SlotFileName(4)));
    }
}

}  // namespace
}  // namespace velmar
