/*
 * Tests the config file. ConfigBytes writes settings and records in a fixed layout, and ReadConfig
 * reads it back into a Settings and a RecordsState. ReadConfig returns false when the file ends
 * early but keeps whatever it had already read. KnownValues and KnownFile give one hand-checked
 * pair of values and bytes. The ConfigGame tests start TestGame on a temporary folder to see how
 * the game handles a missing, damaged or overlong file at start-up, and how it writes the file on
 * leaving.
 */
#include "records/Config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "app/MainForm.h"
#include "core/FileUtil.h"
#include "core/Screen.h"
#include "support/MenuTestGame.h"
#include "ui/Audio.h"

namespace velmar {
namespace {

using testing::RunFrame;
using testing::TempDir;
using testing::TestGame;

// Known values and the file the layout gives for them, written out by hand.
void KnownValues(Settings& s, RecordsState& r) {
    // Settings is filled by position; the tests check GridSizeCode 4 and MusicVolume 200 from it.
    s = Settings{true, 4, false, 200, true, 17};
    for (size_t i = 1; i <= 8; ++i) r.SlotNames[i] = i == 2 ? "Ab" : "";
    // Every entry is cleared before entry 1 is filled, so entries 2 to 10 hold default values.
    r.HighScores = {};
    // The multi-byte values use distinct bytes, so a swapped byte order would not match KnownFile.
    r.HighScores[1] = HighScoreEntry{"Zoe", "Lake", 36, 0x01020304, 0x0506};
}

// The expected bytes for KnownValues are written by hand, apart from ConfigBytes, so a change to
// the writer shows as a mismatch.
std::string KnownFile() {
    std::string f = "VLMR";
    // Each piece is built with an explicit length so that its embedded zero bytes are kept.
    f += std::string("\x00\x01", 2);
    f += std::string("\x01\x04\x00\xC8\x01\x11", 6);
    // The literals are split so that "Ab" is not absorbed into the preceding hex escape, which
    // would otherwise swallow the following hex letters.
    f += std::string(
        "\x00\x02"
        "Ab\x00\x00\x00\x00\x00\x00",
        10);
    f += std::string(
        "\x03"
        "Zoe"
        "\x04"
        "Lake"
        "\x24"
        "\x04\x03\x02\x01"
        "\x06\x05",
        16);
    for (int i = 2; i <= 10; ++i) f += std::string(9, '\0');
    return f;
}

TEST(ConfigFile, WritesTheLayoutByteForByteAndReadsItBack) {
    Settings s;
    RecordsState r;
    KnownValues(s, r);
    EXPECT_EQ(ConfigBytes(s, r), KnownFile());

    Settings read;
    RecordsState readRecords;
    ASSERT_TRUE(ReadConfig(KnownFile(), read, readRecords));
    // Writing what was read must give the same bytes again.
    EXPECT_EQ(ConfigBytes(read, readRecords), KnownFile());
    EXPECT_EQ(read.GridSizeCode, 4);
    EXPECT_EQ(read.MusicVolume, 200);
    EXPECT_EQ(readRecords.SlotNames[2], "Ab");
    EXPECT_EQ(readRecords.HighScores[1].TimeMs, 0x01020304u);
}

// The velmar.cfg shipped with the game is made at build time by a script
// that reads the options and their defaults from the game's own table: it
// must be the file the game writes for those defaults.
TEST(ConfigFile, TheShippedFileHoldsEachOptionsDefault) {
    TempDir dir;
    const std::string script = std::string(VELMAR_TEST_DATA_DIR) + "/../../assets/config/make_config.py";
    // Needs python3 on the path. Output is discarded, so a failure shows only as a non-zero exit
    // status.
    const std::string command =
        "python3 " + script + " " + dir.Str() + ConfigFileName + " " + dir.Str() + "stamp >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir.Str() + ConfigFileName, std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    RecordsState records;
    SetFirstInstalledRecords(records);
    EXPECT_EQ(shipped, ConfigBytes(Settings{}, records));
    Settings read;
    // These start away from the values under test, so the loop below checks values read from the
    // file rather than ones left in place.
    read.GridSizeCode = 6;
    read.MusicOn = false;
    ASSERT_TRUE(ReadConfig(shipped, read, records));
    for (const ConfigOption& option : ConfigOptions)
        EXPECT_EQ(OptionValue(read, option), OptionValue(Settings{}, option)) << option.name;
}

TEST(ConfigFile, OtherMagicIsAcceptedAndGridCodesAreBroughtIntoRange) {
    // Code 0 becomes 1 and 9 becomes 6, so codes are clamped to 1 to 6; 3 is left as it is.
    for (const auto& [code, expected] : {std::pair{0, 1}, std::pair{9, 6}, std::pair{3, 3}}) {
        std::string f = KnownFile();
        // The first six bytes are replaced and the read still succeeds, so none of them are
        // checked.
        f.replace(0, 6, "ABCDEF");
        // Byte 7 holds the grid size code.
        f[7] = static_cast<char>(code);
        Settings s;
        RecordsState r;
        EXPECT_TRUE(ReadConfig(f, s, r));
        EXPECT_EQ(s.GridSizeCode, expected);
    }
}

TEST(ConfigFile, AFileCutAnywhereKeepsWhatWasReadAndDefaultsTheRest) {
    const std::string full = KnownFile();
    // Every prefix, including the empty one, must return false.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        Settings s;
        RecordsState r;
        SetFirstInstalledRecords(r);
        EXPECT_FALSE(ReadConfig(full.substr(0, cut), s, r)) << cut;
        // Any cut past byte 7 has read the grid code 4; a shorter cut leaves the default 1.
        EXPECT_EQ(s.GridSizeCode, cut > 7 ? 4 : 1) << cut;
        // A cut of 16 or more includes the whole of slot 2's name.
        EXPECT_EQ(r.SlotNames[2], cut >= 16 ? "Ab" : EmptySlotName) << cut;
        // A high-score record counts only when complete.
        EXPECT_EQ(r.HighScores[1].PlayerName, cut >= 38 ? "Zoe" : "") << cut;
    }
}

TEST(ConfigFile, AStringLongerThanTheFileKeepsItsOldValue) {
    // Where the length byte of each kind of string sits in the known file.
    const std::pair<const char*, size_t> cases[] = {
        {"first slot name", 12},   {"second slot name", 13},   {"last slot name", 21},
        {"first player name", 22}, {"first picture name", 26}, {"last picture name", 111},
    };
    // Each length byte is set to 255 while fewer than 255 bytes follow it, so the string would run
    // past the end; the ASSERT guards that.
    for (const auto& [what, at] : cases) {
        std::string f = KnownFile();
        ASSERT_LT(f.size() - at, 255u);
        f[at] = static_cast<char>(255);
        Settings s;
        RecordsState r;
        SetFirstInstalledRecords(r);
        // Entry 10's picture name is the last string in the file. It must keep "kept" even when
        // its own length byte is the damaged one.
        r.HighScores[10].PictureName = "kept";
        EXPECT_FALSE(ReadConfig(f, s, r)) << what;
        EXPECT_EQ(s.GridSizeCode, 4) << what;
        // Slot 2 keeps "Ab" only when the bad length byte comes after its own, at 13.
        EXPECT_EQ(r.SlotNames[2], at > 13 ? "Ab" : EmptySlotName) << what;
        EXPECT_EQ(r.HighScores[1].PlayerName, at > 37 ? "Zoe" : "") << what;
        EXPECT_EQ(r.HighScores[10].PictureName, "kept") << what;
    }
}

// Each test gets a fresh temporary folder, with the menu archives written into it before any game
// starts.
struct ConfigGame : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::WriteMenuArchives(dir.Str()); }
    std::string CfgPath() const { return dir.Str() + ConfigFileName; }
};

TEST_F(ConfigGame, MissingFileStartsWithFirstInstalledValuesAndIsWrittenAtExit) {
    {
        TestGame game(dir.Str());
        EXPECT_EQ(game.form->records.SlotNames[1], "Empty Slot");
        EXPECT_EQ(game.form->records.SlotNames[8], "Empty Slot");
        EXPECT_TRUE(game.form->notice.Line.empty());
        game.form->settings.GridSizeCode = 5;
        game.form->records.SlotNames[3] = "Mine";
        // LeaveProgram writes the config, which the second game then reads back.
        game.form->LeaveProgram();
    }
    TestGame again(dir.Str());
    EXPECT_EQ(again.form->settings.GridSizeCode, 5);
    EXPECT_EQ(again.form->records.SlotNames[3], "Mine");
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path()).empty());
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ConfigGame, DamagedFileIsKeptAsideAndThePlayerIsTold) {
    // A 20-byte prefix reaches past the grid code but stops before the last slot name. So the grid
    // code reads 4 and slot 8 keeps its first-installed name.
    const std::string cut = KnownFile().substr(0, 20);
    std::ofstream(CfgPath(), std::ios::binary) << cut;
    {
        TestGame game(dir.Str());
        // A damaged file does not close the game.
        EXPECT_FALSE(game.form->Closed());
        EXPECT_EQ(game.form->settings.GridSizeCode, 4);
        EXPECT_EQ(game.form->records.SlotNames[8], "Empty Slot");
        EXPECT_EQ(game.form->notice.Line, "The settings file was damaged; a copy is kept as velmar.cfg.damaged.");
    }
    EXPECT_EQ(Contents(CfgPath() + ".damaged"), cut);
    // A second damage keeps the first copy and adds one.
    const std::string cutAgain = KnownFile().substr(0, 30);
    std::ofstream(CfgPath(), std::ios::binary) << cutAgain;
    TestGame again(dir.Str());
    EXPECT_EQ(again.form->notice.Line, "The settings file was damaged; a copy is kept as velmar.cfg.damaged.1.");
    EXPECT_EQ(Contents(CfgPath() + ".damaged"), cut);
    EXPECT_EQ(Contents(CfgPath() + ".damaged.1"), cutAgain);
}

TEST_F(ConfigGame, BytesAfterTheLayoutAreIgnoredHoweverManyThereAre) {
    // 3 << 20 is 3145728 bytes. Even that many trailing bytes must neither count as damage nor
    // change what is read.
    for (const size_t junk : {size_t{10}, size_t{3} << 20}) {
        SCOPED_TRACE(junk);
        // The file is rewritten on each pass, so each game starts from KnownFile plus that much
        // junk.
        std::ofstream(CfgPath(), std::ios::binary) << KnownFile() << std::string(junk, '\xAB');
        TestGame game(dir.Str());
        EXPECT_EQ(game.form->notice.Line, "");
        EXPECT_EQ(game.form->settings.GridSizeCode, 4);
        EXPECT_EQ(game.form->records.SlotNames[2], "Ab");
        EXPECT_EQ(game.form->records.HighScores[1].PlayerName, "Zoe");
        EXPECT_EQ(game.form->records.HighScores[1].TimeMs, 0x01020304u);
        EXPECT_FALSE(std::filesystem::exists(CfgPath() + ".damaged"));
    }
}

TEST(ConfigFile, ANameLongerThanALengthByteIsCutAndTheRestOfTheFileStays) {
    Settings s;
    RecordsState r;
    KnownValues(s, r);
    r.SlotNames[1] = std::string(300, 'x');
    Settings read;
    RecordsState readRecords;
    // The 300-character name is cut to 255 when written, so its length byte stays valid and the
    // fields after it are read in place.
    ASSERT_TRUE(ReadConfig(ConfigBytes(s, r), read, readRecords));
    EXPECT_EQ(readRecords.SlotNames[1], std::string(255, 'x'));
    EXPECT_EQ(readRecords.SlotNames[2], "Ab");
    EXPECT_EQ(readRecords.HighScores[1].Score, 0x0506);
}

}  // namespace
}  // namespace velmar
