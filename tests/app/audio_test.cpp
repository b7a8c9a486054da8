/*
 * Checks sound effects and music through the headless platform's logs. Each test starts a fresh
 * game over a temporary folder whose sound archive holds "click" and "drop" and whose Music folder
 * holds menu.mid, stage1.mid and stage3.mid but no stage2.mid. Effect tests count the copies of an
 * effect and the buffers its plays used. Music tests count the "open " entries and read the play
 * state after frames, with the platform ending a track on demand.
 */
#include "ui/Audio.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

#include "app/MainForm.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

using testing::TempDir;
using testing::TestGame;

// The second name list gives the effects the tests play; only "click" and "drop" are used.
struct AudioFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        testing::WriteArchives(dir.Str(), {"vodivezaved", "background", "piece01", "piece02", "piece03"},
                               {"vodivezaved", "click", "drop"});
        std::filesystem::create_directories(dir.Path() / "Music");
        // Each track holds only the bytes "MThd"; stage2.mid is left out, which the track test
        // relies on.
        for (const char* name : {"menu.mid", "stage1.mid", "stage3.mid"})
            std::ofstream(dir.Path() / "Music" / name) << "MThd";
    }
    // Buffers that played the effect, in the order they were started.
    static std::vector<int> PlayedBuffers(const HeadlessPlatform& platform, const std::string& name) {
        // Duplicates are kept, so a reused buffer shows up as a repeated number.
        std::vector<int> out;
        for (const SoundRequest& r : platform.SoundLog())
            if (r.action == SoundRequest::Action::Play && r.name == name) out.push_back(r.buffer);
        return out;
    }
};

// With maxPlaying 0 each of four overlapping plays gets its own copy: 4 copies, 4 buffers. With 2
// the copies stop at two and the plays go A, B, A, B.
TEST_F(AudioFixture, OverlappingCopiesFollowMaxPlayingCount) {
    struct Case {
        int maxPlaying;
        size_t copies;
        size_t distinctBuffers;
    };
    for (const Case c : {Case{0, 4, 4}, Case{2, 2, 2}}) {
        TestGame game(dir.Str());
        TMainForm& form = *game.form;
        form.settings.SoundsOn = true;
        form.soundList->Items.Find("click").MaxPlayingCount = c.maxPlaying;
        // Cleared after the game's own start-up sounds, so only the four plays are in the log.
        game.platform.ClearSoundLog();
        for (int i = 0; i < 4; ++i) PlaySound(form, "click");
        EXPECT_EQ(form.soundList->CopyCount("click"), c.copies) << c.maxPlaying;
        const std::vector<int> played = PlayedBuffers(game.platform, "click");
        ASSERT_EQ(played.size(), 4u) << c.maxPlaying;
        EXPECT_EQ(std::set<int>(played.begin(), played.end()).size(), c.distinctBuffers) << c.maxPlaying;
        if (c.maxPlaying == 2) {
            // the third and fourth take the oldest copy each time
            EXPECT_EQ(played[2], played[0]);
            EXPECT_EQ(played[3], played[1]);
        }
        // Every copy has now ended, so a fifth play must reuse one and the count stays 4 or 2.
        game.platform.FinishSounds();
        PlaySound(form, "click");  // a finished copy is used again, no new one
        EXPECT_EQ(form.soundList->CopyCount("click"), c.copies) << c.maxPlaying;
    }
}

// With sounds off the unknown name is dropped before any lookup; only with sounds on does it
// throw.
TEST_F(AudioFixture, SoundsOffPlaysNothingButAnUnknownNameIsAnError) {
    TestGame game(dir.Str());
    TMainForm& form = *game.form;
    form.settings.SoundsOn = false;
    game.platform.ClearSoundLog();
    PlaySound(form, "nothing-of-that-name");
    EXPECT_TRUE(game.platform.SoundLog().empty());
    form.settings.SoundsOn = true;
    EXPECT_THROW(PlaySound(form, "nothing-of-that-name"), std::exception);
}

// Plays 3 * SoundsPlayedKept + 3 effects, "drop" at every seventh index. The record may run past
// SoundsPlayedKept but stays under twice it, so only that bound is checked. With SoundsPlayedKept
// 10, say, the last entry is index 32 (click) and back 4 is index 28 (drop).
TEST_F(AudioFixture, TheRecordOfEffectsPlayedStaysBoundedAndKeepsTheLatest) {
    TestGame game(dir.Str());
    auto& played = game.form->audio.SoundsPlayed;
    played.clear();
    const size_t total = 3 * SoundsPlayedKept + 3;
    for (size_t i = 0; i < total; ++i) PlaySound(*game.form, i % 7 == 0 ? "drop" : "click");
    EXPECT_GE(played.size(), SoundsPlayedKept);
    EXPECT_LT(played.size(), 2 * SoundsPlayedKept);
    // The newest entries are the last ones played, in order.
    for (size_t back = 0; back < SoundsPlayedKept; ++back)
        ASSERT_EQ(played[played.size() - 1 - back], (total - 1 - back) % 7 == 0 ? "drop" : "click") << back;
}

TEST_F(AudioFixture, TracksPlayOnceAndAreNotRestarted) {
    TestGame game(dir.Str());
    TMainForm& form = *game.form;
    auto& log = game.platform.MusicLog();
    form.settings.MusicOn = true;
    StopMusic(form);
    const size_t start = log.size();
    auto opens = [&] {
        size_t n = 0;
        // rfind at position 0 is a prefix test: only entries that begin with "open " count.
        for (size_t i = start; i < log.size(); ++i) n += log[i].rfind("open ", 0) == 0;
        return n;
    };

    PlayTrack(form, 1);
    EXPECT_EQ(form.audio.CurrentTrack, 1);
    // State 2 is where PlayTrack leaves the track until the opened notice arrives; the next frame
    // starts playing and clears it to 0.
    EXPECT_EQ(form.audio.MusicNotifyState, 2);
    game.Frame();  // the opened notice starts it
    EXPECT_TRUE(game.platform.MusicPlaying());
    EXPECT_EQ(form.audio.MusicNotifyState, 0);
    PlayTrack(form, 1);
    EXPECT_EQ(opens(), 1u) << "the current track is not restarted";

    // Repeat is off by default, so the ended track stays stopped.
    game.platform.FinishMusic();
    game.Frame();
    EXPECT_FALSE(game.platform.MusicPlaying()) << "a track that has ended is not repeated";

    // StopMusic clears CurrentTrack to 0, so track 1 is new again and is opened a second time.
    StopMusic(form);
    EXPECT_EQ(form.audio.CurrentTrack, 0);
    PlayTrack(form, 1);
    EXPECT_EQ(opens(), 2u) << "after StopMusic the menu track starts again";

    PlayTrack(form, 3);  // Music/stage2.mid is missing: silence, but the track is current
    EXPECT_EQ(form.audio.CurrentTrack, 3);
    EXPECT_EQ(opens(), 2u);

    // With music off, PlayTrack(4) neither opens a file nor changes CurrentTrack.
    form.settings.MusicOn = false;
    PlayTrack(form, 4);
    EXPECT_EQ(form.audio.CurrentTrack, 3) << "with music off nothing changes";
    EXPECT_EQ(opens(), 2u);
}

// With the repeat setting on, a track that has played to its end starts
// again from its beginning, and keeps doing so; off (the default), it ends.
TEST_F(AudioFixture, RepeatMusicStartsAnEndedTrackAgain) {
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat on" : "repeat off");
        TestGame game(dir.Str());
        TMainForm& form = *game.form;
        EXPECT_FALSE(form.preferences.RepeatMusic) << "off unless the player turns it on";
        form.preferences.RepeatMusic = repeat;
        form.settings.MusicOn = true;
        StopMusic(form);
        // Track 2 is Music/stage1.mid, as the last check confirms.
        PlayTrack(form, 2);
        game.Frame();
        ASSERT_TRUE(game.platform.MusicPlaying());
        const auto& log = game.platform.MusicLog();
        // Two ends in a row. With repeat on, each end adds exactly one "play" and no "open", so
        // the same file plays again without being reopened. With repeat off, nothing is added.
        for (int end = 0; end < 2; ++end) {
            const size_t before = log.size();
            game.platform.FinishMusic();
            game.Frame();
            EXPECT_EQ(game.platform.MusicPlaying(), repeat);
            EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
                      repeat ? std::vector<std::string>{"play"} : std::vector<std::string>{});
        }
        EXPECT_TRUE(game.platform.MusicFile().ends_with("Music/stage1.mid")) << "the same track";
    }
}

}  // namespace
}  // namespace velmar
