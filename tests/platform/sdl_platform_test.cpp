// The real platform's audio path on SDL's silent "dummy" sound driver (paced in
// real time like a sound card), and its window path when a display is present
// (run under xvfb-run to include it; without DISPLAY it skips).
#include "platform/SdlPlatform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "platform/TestAudioFiles.h"

namespace velmar {
namespace {

using testing::MakeShortMidi;
using testing::MakeWave;

template <typename Condition>
bool WaitFor(Condition condition, int maxMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    SdlPlatform platform{VELMAR_GAME_DIR "/fonts"};
};

TEST_F(SdlAudioTest, CopiesOfOneSoundPlayOnTheirOwnChannels) {
    ASSERT_TRUE(platform.OpenAudio());
    auto main = platform.MakeSoundBuffer(MakeWave(2000), "pickup");
    ASSERT_NE(main, nullptr);
    // More copies than the mixer starts with channels: it has to grow.
    std::vector<std::unique_ptr<SoundBuffer>> copies;
    for (int i = 0; i < 20; ++i) {
        copies.push_back(main->Duplicate());
        ASSERT_NE(copies.back(), nullptr);
        copies.back()->Play(false);
    }
    for (auto& copy : copies) EXPECT_TRUE(copy->Playing());
    EXPECT_FALSE(main->Playing());
    copies[3]->Stop();
    EXPECT_FALSE(copies[3]->Playing());
    EXPECT_TRUE(copies[4]->Playing());
    copies[3]->Rewind();
    copies[3]->Play(false);
    EXPECT_TRUE(copies[3]->Playing());
}

TEST_F(SdlAudioTest, AFinishedCopyDoesNotClaimTheNextPlayersChannel) {
    ASSERT_TRUE(platform.OpenAudio());
    auto shortSound = platform.MakeSoundBuffer(MakeWave(30), "click");
    ASSERT_NE(shortSound, nullptr);
    auto copy = shortSound->Duplicate();
    shortSound->Play(false);
    ASSERT_TRUE(WaitFor([&] { return !shortSound->Playing(); }, 3000));
    copy->Play(false);  // takes the channel just freed, with the very same samples
    EXPECT_TRUE(copy->Playing());
    EXPECT_FALSE(shortSound->Playing());
}

TEST_F(SdlAudioTest, LoopedSoundKeepsPlayingPastItsEnd) {
    ASSERT_TRUE(platform.OpenAudio());
    auto loop = platform.MakeSoundBuffer(MakeWave(30), "loop");
    loop->Play(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(loop->Playing());
    loop->Stop();
    EXPECT_FALSE(loop->Playing());
}

TEST_F(SdlAudioTest, BadWaveDataMakesNoBuffer) {
    ASSERT_TRUE(platform.OpenAudio());
    std::vector<uint8_t> bad = MakeWave(30);
    bad[0] = 'X';
    EXPECT_EQ(platform.MakeSoundBuffer(bad, "bad"), nullptr);
    platform.CloseAudio();
    EXPECT_EQ(platform.MakeSoundBuffer(MakeWave(30), "late"), nullptr);
}

TEST_F(SdlAudioTest, VolumeLinesAreTheGamesOwn) {
    uint32_t value = 7;
    EXPECT_FALSE(platform.GetLineVolume(0, value));
    ASSERT_TRUE(platform.GetLineVolume(1, value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    platform.SetLineVolume(2, 0x80008000u);
    ASSERT_TRUE(platform.GetLineVolume(2, value));
    EXPECT_EQ(value, 0x80008000u);
}

TEST_F(SdlAudioTest, MusicReportsOpeningAndItsEndAsEvents) {
    if (!std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) GTEST_SKIP() << "no sound font";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmar_sdl_note.mid";
    {
        const auto bytes = MakeShortMidi();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_FALSE(platform.MusicOpen((file.parent_path() / "velmar_no_such.mid").string()));
    ASSERT_TRUE(platform.MusicOpen(file.string()));

    auto nextMusicNotify = [&](int maxMs) {
        PlatformEvent event;
        return WaitFor([&] { return platform.PollEvent(event) && event.type == PlatformEvent::Type::MusicNotify; },
                       maxMs);
    };
    ASSERT_TRUE(nextMusicNotify(1000));  // opened
    platform.MusicPlay();
    EXPECT_TRUE(nextMusicNotify(5000));  // the quarter-second note has played to its end
    platform.MusicStop();
    platform.MusicClose();
    std::filesystem::remove(file);
}

TEST(SdlDisplayTest, OpensPresentsAndDeliversEvents) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlPlatform platform(VELMAR_GAME_DIR "/fonts");
    platform.SetCaption("Velmar 4000");
    platform.ShowCursor(false);
    ASSERT_TRUE(platform.OpenDisplay(800, 600, false));
    EXPECT_FALSE(platform.DisplayLost());
    std::vector<uint16_t> frame(800 * 600, 0xF800);  // red
    for (int i = 0; i < 3; ++i) platform.Present(frame.data(), 800, 600, 800);

    // Whatever the window system said (shown, exposed, focus), only game events come out.
    PlatformEvent event;
    while (platform.PollEvent(event)) {
        EXPECT_NE(event.type, PlatformEvent::Type::KeyPress);
        if (event.type == PlatformEvent::Type::MouseMove) {
            EXPECT_GE(event.x, 0);
            EXPECT_LT(event.x, 800);
        }
    }
    // A music completion travels through the window's event queue.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmar_sdl_display.mid";
    {
        const auto bytes = MakeShortMidi();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (platform.MusicOpen(file.string())) {
        EXPECT_TRUE(
            WaitFor([&] { return platform.PollEvent(event) && event.type == PlatformEvent::Type::MusicNotify; }, 1000));
    }
    auto font = platform.OpenFont("Arial", 12, true);
    EXPECT_GT(font->TextWidth("Velmar"), 0);
    platform.CloseDisplay();
    EXPECT_TRUE(platform.DisplayLost());
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmar
