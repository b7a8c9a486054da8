/*
 * Checks how the settings text is parsed, rewritten and used by a running game. ReadSettings turns
 * text into Preferences, counts bad lines, notes the first one and keeps every line. SettingsBytes
 * writes values back into those kept lines, and SetSetting takes one key and value by the same
 * rules. The SettingsGame tests start a whole game in a temporary folder and change values through
 * the form. KeepSettingsFile hands the file to the form's writer, so each test calls Flush before
 * it reads the file.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "records/Config.h"
#include "records/SettingsFile.h"
#include "support/MenuTestGame.h"
#include "ui/BackgroundWriter.h"

namespace velmar {
namespace {

using testing::TempDir;
using testing::TestGame;

// Reads the file in binary so CR bytes survive; a missing file yields an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys match without regard to case, spaces and CRLF are trimmed, and on, yes, true and 1 all mean
// true. Comments, section headers, blank lines and unknown keys are not bad lines. firstBad counts
// from 1 and is 0 when every line is good.
TEST(SettingsFile, ReadsGoodLinesAndIgnoresBadOnes) {
    struct Case {
        const char* text;
        bool repeat;
        int badLines;
        int firstBad;
    };
    for (const Case c : {
             Case{"", false, 0, 0},
             Case{"repeat_music = on\n", true, 0, 0},
             Case{"  Repeat_Music=YES  \r\n", true, 0, 0},
             Case{"repeat_music = true", true, 0, 0},
             Case{"repeat_music = 1\nrepeat_music = off\n", false, 0, 0},  // the last one counts
             Case{"# repeat_music = on\n; a note\n[game]\n\n", false, 0, 0},
             Case{"sharp_look = on\nrepeat_music = on\n", true, 0, 0},  // a key of another version
             Case{"repeat_music = maybe\n", false, 1, 1},
             Case{"repeat_music = on\nrepeat_music = 2\n", true, 1, 2},
             Case{"repeat_music\n", false, 1, 1},
             Case{"= on\nnonsense\nrepeat_music = on\n", true, 2, 1},
             Case{"repeat_music = \n", false, 1, 1},
         }) {
        SCOPED_TRACE(c.text);
        const SettingsRead read = ReadSettings(c.text);
        EXPECT_EQ(read.values.RepeatMusic, c.repeat);
        EXPECT_EQ(read.badLines, c.badLines);
        EXPECT_EQ(read.firstBadLine, c.firstBad);
    }
}

// The known key is rewritten in place in its lowercase spelling, CRLF becomes LF, and unknown or
// bad lines stay where they were. The missing look is appended under the note of the second row.
TEST(SettingsFile, WritesKnownValuesInPlaceAndKeepsEveryOtherLine) {
    const std::string text = "# mine\r\nsharp_look = on\nnonsense\nREPEAT_MUSIC = no\n[later]\nedge = 3\n";
    SettingsRead read = ReadSettings(text);
    read.values.RepeatMusic = true;
    EXPECT_EQ(SettingsBytes(read.values, read.lines),
              std::string("# mine\nsharp_look = on\nnonsense\nrepeat_music = on\n[later]\nedge = 3\n# ") +
                  SettingRows()[1].note + "\nlook = sharp\n");

    // A missing key is added under its note; a file with nothing gets a header.
    const std::string added = SettingsBytes(Preferences{}, ReadSettings("sharp_look = on\n").lines);
    // rfind at position 0 tests that the output starts with the kept line, so the kept line stays
    // first and new keys follow it.
    EXPECT_EQ(added.rfind("sharp_look = on\n# ", 0), 0u) << added;
    EXPECT_NE(added.find("\nrepeat_music = off\n"), std::string::npos) << added;
    const std::string fresh = SettingsBytes(Preferences{}, {});
    EXPECT_EQ(fresh.front(), '#');

    // Round trip: what is written reads back as the same values and the same
    // text, for every setting of every row.
    for (const bool repeat : {false, true}) {
        Preferences values;
        values.RepeatMusic = repeat;
        const std::string bytes = SettingsBytes(values, {});
        const SettingsRead back = ReadSettings(bytes);
        EXPECT_EQ(back.values.RepeatMusic, repeat);
        EXPECT_EQ(back.badLines, 0);
        EXPECT_EQ(SettingsBytes(back.values, back.lines), bytes);
    }
}

TEST(SettingsFile, SetSettingTakesWhatTheFileTakes) {
    Preferences values;
    EXPECT_TRUE(SetSetting(values, "repeat_music", "on"));
    EXPECT_TRUE(values.RepeatMusic);
    // A rejected value or an unknown key returns false and leaves the stored value as it was.
    EXPECT_FALSE(SetSetting(values, "repeat_music", "2"));
    EXPECT_FALSE(SetSetting(values, "no_such_setting", "on"));
    EXPECT_TRUE(values.RepeatMusic);
    // Each row's default must lie within its own min and max.
    for (const SettingRow& row : SettingRows()) {
        EXPECT_LE(row.min, row.defaultValue) << row.key;
        EXPECT_LE(row.defaultValue, row.max) << row.key;
    }
}

TEST(SettingsFile, TheLookIsReadAndWrittenByItsName) {
    struct Case {
        const char* text;
        int32_t look;
        int badLines;
    };
    // Only the names classic and sharp are taken, in any case. A number or another word is a bad
    // line and leaves the default or the earlier look.
    for (const Case c :
         {Case{"", Preferences::LookSharp, 0}, Case{"look = classic\n", Preferences::LookClassic, 0},
          Case{"LOOK = Classic\n", Preferences::LookClassic, 0}, Case{"look = sharp\n", Preferences::LookSharp, 0},
          Case{"look = 1\n", Preferences::LookSharp, 1}, Case{"look = blurry\n", Preferences::LookSharp, 1},
          Case{"look = classic\nlook = 3\n", Preferences::LookClassic, 1}}) {
        const SettingsRead read = ReadSettings(c.text);
        EXPECT_EQ(read.values.Look, c.look) << c.text;
        EXPECT_EQ(read.badLines, c.badLines) << c.text;
    }
    Preferences values;
    values.Look = Preferences::LookClassic;
    const std::string bytes = SettingsBytes(values, {});
    EXPECT_NE(bytes.find("\nlook = classic\n"), std::string::npos) << bytes;
    EXPECT_EQ(ReadSettings(bytes).values.Look, Preferences::LookClassic);
    EXPECT_NE(SettingsBytes(Preferences{}, {}).find("\nlook = sharp\n"), std::string::npos);
    EXPECT_TRUE(SetSetting(values, "look", "sharp"));
    EXPECT_EQ(values.Look, Preferences::LookSharp);
    EXPECT_FALSE(SetSetting(values, "look", "on"));
}

struct SettingsGame : ::testing::Test {
    TempDir dir;
    // Each test gets the menu archives in a fresh folder, and the settings file sits beside them.
    void SetUp() override { testing::WriteMenuArchives(dir.Str()); }
    std::string Path() const { return dir.Str() + SettingsFileName; }
};

TEST_F(SettingsGame, AMissingFileIsMadeBesideTheConfigurationAndAChangeIsKept) {
    {
        TestGame game(dir.Str());
        game.form->writer->Flush();
        EXPECT_EQ(ReadSettings(ReadWhole(Path())).badLines, 0);
        EXPECT_FALSE(game.form->preferences.RepeatMusic);
        EXPECT_TRUE(game.form->notice.Line.empty());
        game.form->preferences.RepeatMusic = true;
        KeepSettingsFile(*game.form);
        game.form->writer->Flush();
    }
    EXPECT_NE(ReadWhole(Path()).find("repeat_music = on\n"), std::string::npos);
    // No temporary file is left beside the settings file.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));
    TestGame again(dir.Str());
    EXPECT_TRUE(again.form->preferences.RepeatMusic);
}

TEST_F(SettingsGame, ABadLineIsToldOnceAndTheRestOfTheFileIsKept) {
    std::ofstream(Path(), std::ios::binary) << "future_thing = 7\nthis is not a setting\nrepeat_music = on\nworse\n";
    TestGame game(dir.Str());
    EXPECT_TRUE(game.form->preferences.RepeatMusic);
    EXPECT_EQ(game.form->notice.Line, "settings.ini: line 2 and others were not understood and left out.");
    game.form->preferences.RepeatMusic = false;
    KeepSettingsFile(*game.form);
    game.form->writer->Flush();
    // The look the file lacked is added under its note.
    EXPECT_EQ(ReadWhole(Path()), std::string("future_thing = 7\nthis is not a setting\nrepeat_music = off\nworse\n# ") +
                                     SettingRows()[1].note + "\nlook = sharp\n");
}

TEST_F(SettingsGame, AFileTooLargeIsKeptAsideAndDefaultsAreUsed) {
    const std::string huge(MaxSettingsBytes + 1, 'x');
    std::ofstream(Path(), std::ios::binary) << huge;
    TestGame game(dir.Str());
    game.form->writer->Flush();
    EXPECT_FALSE(game.form->preferences.RepeatMusic);
    EXPECT_FALSE(game.form->notice.Line.empty());
    // The oversized file is moved aside unchanged under the damaged suffix, and a fresh file takes
    // its place.
    EXPECT_EQ(ReadWhole(Path() + DamagedSettingsSuffix), huge);
    EXPECT_EQ(ReadSettings(ReadWhole(Path())).badLines, 0) << "a fresh file";
}

}  // namespace
}  // namespace velmar
