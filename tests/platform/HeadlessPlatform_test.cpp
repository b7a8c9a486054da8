// The headless platform keeps the same contract as the real one, so that the
// game run on it in tests behaves as it does on a real machine.
#include "platform/HeadlessPlatform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/TestAudioFiles.h"

namespace velmar {
namespace {

using testing::MakeWave;

// Builds an event with only its type and key set; key defaults to 0 for events such as Deactivate
// that carry none.
PlatformEvent MakeEvent(PlatformEvent::Type type, int key = 0) {
    PlatformEvent event;
    event.type = type;
    event.key = key;
    return event;
}

// The clock starts at zero and moves only through Advance and SetTime, so reading it twice in a
// row gives the same value.
TEST(HeadlessPlatform, ClockMovesOnlyWhenTold) {
    HeadlessPlatform platform;
    EXPECT_EQ(platform.Milliseconds(), 0u);
    platform.Advance(16);
    platform.Advance(17);
    EXPECT_EQ(platform.Milliseconds(), 33u);
    EXPECT_EQ(platform.Milliseconds(), 33u);
    // 0xFFFFFFF0 plus 0x20 is 0x1_0000_0010, and keeping the low 32 bits leaves 0x10.
    platform.SetTime(0xFFFFFFF0u);
    platform.Advance(0x20);
    EXPECT_EQ(platform.Milliseconds(), 0x10u);  // wraps like the 32-bit tick count
}

// Pushed events come back first in, first out, and PollEvent returns false once the queue is
// drained.
TEST(HeadlessPlatform, InjectedEventsComeOutInOrderOnce) {
    HeadlessPlatform platform;
    platform.Push(MakeEvent(PlatformEvent::Type::KeyDown, vk::Escape));
    platform.Push(MakeEvent(PlatformEvent::Type::KeyUp, vk::Escape));
    PlatformEvent event;
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::KeyDown);
    EXPECT_EQ(event.key, vk::Escape);
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::KeyUp);
    EXPECT_FALSE(platform.PollEvent(event));
}

// The platform starts active, and only a real change of focus queues an event: false then true
// gives Deactivate followed by Activate.
TEST(HeadlessPlatform, FocusChangesQueueActivationEvents) {
    HeadlessPlatform platform;
    EXPECT_TRUE(platform.WindowActive());
    platform.SetActive(true);  // no change, no event
    EXPECT_EQ(platform.PendingEvents(), 0u);
    platform.SetActive(false);
    platform.SetActive(true);
    PlatformEvent event;
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::Deactivate);
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::Activate);
    EXPECT_TRUE(platform.WindowActive());
}

TEST(HeadlessPlatform, PresentKeepsACopyOfTheVisiblePixels) {
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.OpenDisplay(800, 600, true));
    EXPECT_EQ(platform.PresentCount(), 0);
    // A 3x2 frame in rows of 4 pixels; the padding must not show.
    std::vector<uint16_t> pixels = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
    // With width 3 and pitch 4, rows start at indices 0 and 4, so the values at 3 and 7 are
    // padding and are left out of LastFrame.
    platform.Present(pixels.data(), 3, 2, 4);
    // Changing the source after Present leaves LastFrame untouched, which shows Present kept its
    // own copy.
    pixels[0] = 99;
    EXPECT_EQ(platform.LastFrame(), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(platform.FrameWidth(), 3);
    EXPECT_EQ(platform.FrameHeight(), 2);
    EXPECT_EQ(platform.PresentCount(), 1);
}

// PresentCount counts every call, and ShownCount counts only calls that had something to upload.
TEST(HeadlessPlatform, OnlyChangesReachTheScreenAndASameFrameIsNotShownAgain) {
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.OpenDisplay(800, 600, true));
    std::vector<uint16_t> pixels(40 * 30, 0x1234);
    platform.Present(pixels.data(), 40, 30, 40);
    EXPECT_EQ(platform.LastUpload(), (std::vector<TRect>{Bounds(0, 0, 40, 30)}));
    platform.Present(pixels.data(), 40, 30, 40);
    EXPECT_TRUE(platform.LastUpload().empty());
    EXPECT_EQ(platform.PresentCount(), 2);
    EXPECT_EQ(platform.ShownCount(), 1);
    // Index 20*40+7 is x=7, y=20, so the one changed pixel comes back as Bounds(7, 20, 1, 1).
    pixels[20 * 40 + 7] = 0x4321;
    platform.Present(pixels.data(), 40, 30, 40);
    EXPECT_EQ(platform.LastUpload(), (std::vector<TRect>{Bounds(7, 20, 1, 1)}));
    EXPECT_EQ(platform.LastFrame(), pixels);
    // A display that comes back shows its next frame whole.
    platform.SetDisplayLost(true);
    platform.SetDisplayLost(false);
    platform.Present(pixels.data(), 40, 30, 40);
    EXPECT_EQ(platform.LastUpload(), (std::vector<TRect>{Bounds(0, 0, 40, 30)}));
}

// The driver has no window: an error the game shows reaches its standard
// error, where a script's caller reads it.
TEST(HeadlessPlatform, ErrorsTheGameShowsReachStandardError) {
    HeadlessPlatform platform;
    ::testing::internal::CaptureStderr();
    // The test checks only that the message text appears somewhere in standard error, not how the
    // caption or the line is laid out.
    platform.ShowError("Velmar 4000", "Cannot open file x.dxg");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Cannot open file x.dxg"), std::string::npos);
}

// --- sound effects -------------------------------------------------------------

class HeadlessSound : public ::testing::Test {
protected:
    // Each test gets a fresh platform whose audio device is not open yet.
    HeadlessPlatform platform;
};

// MakeSoundBuffer returns null both when the device is closed and when the bytes fail its wave
// checks.
TEST_F(HeadlessSound, BuffersNeedAnOpenDeviceAndAValidWave) {
    EXPECT_EQ(platform.MakeSoundBuffer(MakeWave(10), "click"), nullptr);  // not opened yet
    ASSERT_TRUE(platform.OpenAudio());
    EXPECT_NE(platform.MakeSoundBuffer(MakeWave(10), "click"), nullptr);
    std::vector<uint8_t> notWave = MakeWave(10);
    // Changing one header byte is enough to have the buffer refused.
    notWave[8] = 'X';
    EXPECT_EQ(platform.MakeSoundBuffer(notWave, "click"), nullptr);
    std::vector<uint8_t> truncated = MakeWave(10);
    // Halving the bytes leaves the data chunk's stated length longer than what follows it, and
    // that is refused too.
    truncated.resize(truncated.size() / 2);  // the data chunk claims more than there is
    EXPECT_EQ(platform.MakeSoundBuffer(truncated, "click"), nullptr);
}

// SetAudioAvailable(false) makes OpenAudio fail, and AudioOpen then stays false.
TEST_F(HeadlessSound, OpeningCanBeMadeToFail) {
    platform.SetAudioAvailable(false);
    EXPECT_FALSE(platform.OpenAudio());
    EXPECT_FALSE(platform.AudioOpen());
}

// Each Duplicate is its own buffer: playing the copies leaves the main buffer silent, and
// PlayingSounds lists the name once for each playing copy.
TEST_F(HeadlessSound, CopiesPlayOverlappingUntilTheSoundsFinish) {
    ASSERT_TRUE(platform.OpenAudio());
    auto main = platform.MakeSoundBuffer(MakeWave(10), "pickup");
    auto first = main->Duplicate();
    auto second = main->Duplicate();
    ASSERT_NE(second, nullptr);
    first->Play(false);
    second->Play(false);
    EXPECT_TRUE(first->Playing());
    EXPECT_TRUE(second->Playing());
    EXPECT_FALSE(main->Playing());
    EXPECT_EQ(platform.PlayingSounds(), (std::vector<std::string>{"pickup", "pickup"}));

    const auto& log = platform.SoundLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].action, SoundRequest::Action::Play);
    EXPECT_EQ(log[0].name, "pickup");
    // Each log entry records which buffer made the request, so the two Play entries name different
    // copies.
    EXPECT_NE(log[0].buffer, log[1].buffer);  // two distinct copies

    // FinishSounds ends every sound that is not looped.
    platform.FinishSounds();
    EXPECT_FALSE(first->Playing());
    EXPECT_FALSE(second->Playing());
}

// Stop and Rewind on a buffer that is not playing are still logged, which gives four entries:
// Stop, Rewind, looped Play, Stop.
TEST_F(HeadlessSound, LoopedSoundsPlayOnUntilStopped) {
    ASSERT_TRUE(platform.OpenAudio());
    auto loop = platform.MakeSoundBuffer(MakeWave(10), "hum");
    loop->Stop();
    loop->Rewind();
    loop->Play(true);
    // A looped sound survives FinishSounds and ends only on Stop.
    platform.FinishSounds();
    EXPECT_TRUE(loop->Playing());
    loop->Stop();
    EXPECT_FALSE(loop->Playing());
    const auto& log = platform.SoundLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].action, SoundRequest::Action::Rewind);
    EXPECT_EQ(log[2].action, SoundRequest::Action::Play);
    EXPECT_TRUE(log[2].looped);
    EXPECT_EQ(log[3].action, SoundRequest::Action::Stop);
}

// After CloseAudio, buffers stop, Play no longer starts them and Duplicate returns null.
TEST_F(HeadlessSound, ClosingTheDeviceSilencesEveryBuffer) {
    ASSERT_TRUE(platform.OpenAudio());
    auto sound = platform.MakeSoundBuffer(MakeWave(10), "drop");
    sound->Play(false);
    platform.CloseAudio();
    EXPECT_FALSE(sound->Playing());
    sound->Play(false);
    EXPECT_FALSE(sound->Playing());
    EXPECT_EQ(sound->Duplicate(), nullptr);
    // Only the Play made before closing is logged, so requests made after CloseAudio leave no
    // entry.
    EXPECT_EQ(platform.SoundLog().size(), 1u);
}

// --- music -----------------------------------------------------------------------

TEST(HeadlessMusic, OpeningAFileQueuesItsCompletionNotice) {
    // A file holding only the bytes "MThd" is enough for MusicOpen to succeed here.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmar_headless_menu.mid";
    std::ofstream(file, std::ios::binary) << "MThd";
    HeadlessPlatform platform;
    PlatformEvent event;

    // A failed open queues no event, but it is still logged as open-failed with its path.
    EXPECT_FALSE(platform.MusicOpen((file.parent_path() / "no_such_track.mid").string()));
    EXPECT_FALSE(platform.PollEvent(event));

    // A successful open queues a MusicNotify at once, yet playback starts only with MusicPlay.
    ASSERT_TRUE(platform.MusicOpen(file.string()));
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::MusicNotify);
    EXPECT_FALSE(platform.MusicPlaying());
    platform.MusicPlay();
    EXPECT_TRUE(platform.MusicPlaying());
    // FinishMusic ends playback and queues a second MusicNotify, but it adds no log entry, as the
    // expected log shows.
    platform.FinishMusic();
    EXPECT_FALSE(platform.MusicPlaying());
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.type, PlatformEvent::Type::MusicNotify);
    platform.MusicStop();
    platform.MusicClose();
    // MusicClose clears the recorded file name.
    EXPECT_TRUE(platform.MusicFile().empty());
    const std::vector<std::string> expected = {"open-failed " + (file.parent_path() / "no_such_track.mid").string(),
                                               "open " + file.string(), "play", "stop", "close"};
    EXPECT_EQ(platform.MusicLog(), expected);
    std::filesystem::remove(file);
}

// --- text ------------------------------------------------------------------------

// First and last rows holding any ink.
std::pair<int, int> InkRows(const TextMask& mask) {
    // Starting top at height and bottom at -1 means a mask with no ink returns (height, -1), and
    // only coverage above 64 counts, so faint edge pixels are ignored.
    int top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.coverage[static_cast<size_t>(y) * mask.width + x] > 64) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

TEST(HeadlessText, ArialRendersAtScreenResolution) {
    // The platform is given the game's font directory, and VELMAR_GAME_DIR comes from the build.
    HeadlessPlatform platform(VELMAR_GAME_DIR "/fonts");
    auto font = platform.OpenFont("Arial", 12, false);
    ASSERT_NE(font, nullptr);
    // 12 points at 96 DPI is a 16-pixel em: a line is a little taller than that.
    EXPECT_GE(font->Height(), 16);
    EXPECT_LE(font->Height(), 20);

    const TextMask mask = font->Render("Hg");
    // A rendered mask is one line high, as wide as TextWidth reports, and holds width*height
    // coverage values row by row.
    EXPECT_EQ(mask.height, font->Height());
    EXPECT_EQ(mask.width, font->TextWidth("Hg"));
    ASSERT_EQ(mask.coverage.size(), static_cast<size_t>(mask.width) * mask.height);
    const auto [top, bottom] = InkRows(mask);
    EXPECT_GE(bottom - top + 1, 14);  // cap height plus descender
    EXPECT_LE(bottom - top + 1, 18);
    // A peak of 255 shows that at least one pixel is fully covered.
    EXPECT_EQ(*std::max_element(mask.coverage.begin(), mask.coverage.end()), 255);
}

TEST(HeadlessText, WidthsGrowWithTheTextAndTheWeight) {
    HeadlessPlatform platform;
    // Face names are matched without regard to case, so all three spellings open the same face.
    auto regular = platform.OpenFont("ARIAL", 12, false);  // face names ignore case
    auto bold = platform.OpenFont("arial", 12, true);
    auto larger = platform.OpenFont("Arial", 14, false);
    // Empty text has zero width and renders a mask of zero width.
    EXPECT_EQ(regular->TextWidth(""), 0);
    const int one = regular->TextWidth("Puzzle");
    EXPECT_GT(one, 0);
    EXPECT_GT(regular->TextWidth("Puzzle Puzzle"), one);
    EXPECT_GT(bold->TextWidth("Puzzle"), one);
    EXPECT_GT(larger->TextWidth("Puzzle"), one);
    EXPECT_EQ(regular->Render("").width, 0);
}

TEST(HeadlessText, TypedLatin1AndUtf8FileNamesShowTheSameLetters) {
    HeadlessPlatform platform;
    auto font = platform.OpenFont("Arial", 14, false);
    // e acute: the same advance as e, with ink above the lower-case letter.
    EXPECT_EQ(font->TextWidth("\xE9"), font->TextWidth("e"));
    // y grows downward, so a smaller first ink row means ink that reaches higher.
    EXPECT_LT(InkRows(font->Render("\xE9")).first, InkRows(font->Render("e")).first);
    // A typed name holds Latin-1 bytes, a picture name the file name's UTF-8.
    for (const auto& [latin1, utf8] :
         {std::pair<std::string, std::string>{"Caf\xE9", "Caf\xC3\xA9"}, {"Gr\xFC\xDF", "Gr\xC3\xBC\xC3\x9F"}}) {
        // The same text in its UTF-8 and Latin-1 forms must give the same width and the very same
        // coverage.
        EXPECT_EQ(font->TextWidth(utf8), font->TextWidth(latin1)) << utf8;
        EXPECT_EQ(font->Render(utf8).coverage, font->Render(latin1).coverage) << utf8;
    }
}

// Characters the game's face lacks come from the fallback face: two CJK
// characters draw differently (the missing-glyph boxes would be alike) and
// sit within the line.
TEST(HeadlessText, CharactersTheGameFaceLacksComeFromTheFallback) {
    SystemFonts system;
    // An empty result means no fallback face was found, and the message names the script that
    // installs it.
    ASSERT_FALSE(FallbackFontFile("", system).empty()) << "scripts/setup.sh installs the fallback face";
    HeadlessPlatform platform;
    auto font = platform.OpenFont("Arial", 12, true);
    // Two CJK characters, each given as a three-byte UTF-8 sequence.
    const std::string sun = "\xE6\x97\xA5", book = "\xE6\x9C\xAC";
    const TextMask one = font->Render(sun), other = font->Render(book);
    EXPECT_GT(one.width, 8);
    EXPECT_NE(one.coverage, other.coverage);
    EXPECT_EQ(one.height, font->Height());
    // Widths add up across a switch between faces, so no spacing is gained or lost where the face
    // changes.
    EXPECT_EQ(font->TextWidth("ab" + sun + "cd"), font->TextWidth("ab") + font->TextWidth(sun) + font->TextWidth("cd"));
    const TextMask mixed = font->Render("ab" + sun);
    EXPECT_EQ(mixed.width, font->TextWidth("ab" + sun));
    // The mixed line's ink stays inside the mask's rows.
    const auto [top, bottom] = InkRows(mixed);
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, mixed.height);
}

}  // namespace
}  // namespace velmar
