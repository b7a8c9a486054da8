// The real platform's audio path on SDL's silent "dummy" sound driver (paced in
// real time like a sound card), and its window path when a display is present
// (run under xvfb-run to include it; without DISPLAY it skips).
#include "platform/SdlPlatform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

#include "platform/FrameScaler.h"
#include "platform/TestAudioFiles.h"
#include "platform/WindowFit.h"

// Last: its macros would reach the game's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress  // the game's event of that name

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
    // The graphics card's way, which a software OpenGL would not take.
    setenv("VELMAR_PRESENT", "texture", 1);
    SdlPlatform platform(VELMAR_GAME_DIR "/fonts");
    platform.SetCaption("Velmar 4000");
    platform.ShowCursor(false);
    const bool opened = platform.OpenDisplay(800, 600, false);
    unsetenv("VELMAR_PRESENT");
    ASSERT_TRUE(opened);
    EXPECT_EQ(platform.Path(), SdlPlatform::PresentPath::Texture);
    EXPECT_FALSE(platform.DisplayLost());
    std::vector<uint16_t> frame(800 * 600, 0xF800);  // red
    for (int i = 0; i < 3; ++i) platform.Present(frame.data(), 800, 600, 800);
    std::vector<uint32_t> sharp(1600 * 1200, 0x00FF00);
    platform.PresentSharp(sharp.data(), 1600, 1200, 1600);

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

// The game's window as the X server shows it, read back from the server.
class ServerView {
public:
    ServerView() : display_(XOpenDisplay(nullptr)) {}
    ~ServerView() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    // The shown top-level window of that title (0: none yet).
    Window Find(const std::string& title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
                if (title == name && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // The window's pixels as 0x00RRGGBB.
    std::vector<uint32_t> Read(Window window, int& width, int& height) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window, &attributes);
        width = attributes.width;
        height = attributes.height;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
            return static_cast<uint32_t>((pixel >> shift) & 0xFF);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                pixels[static_cast<size_t>(y) * width + x] = channel(p, image->red_mask) << 16 |
                                                             channel(p, image->green_mask) << 8 |
                                                             channel(p, image->blue_mask);
            }
        XDestroyImage(image);
        return pixels;
    }
    void MovePointer(Window window, int x, int y) {
        XWarpPointer(display_, 0, window, 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }
    int ScreenWidth() { return DisplayWidth(display_, DefaultScreen(display_)); }
    int ScreenHeight() { return DisplayHeight(display_, DefaultScreen(display_)); }
    bool Open() const { return display_ != nullptr; }

private:
    Display* display_;
};

// The window's own pixels, fitted on the processor (the way a software
// OpenGL, as under Xvfb, gets). The texture's way is the graphics card's:
// under Xvfb its OpenGL does not follow a window resized before it is
// shown without a window manager, so it is only opened and fed above.
TEST(SdlWindowTest, FramesReachTheWindowFittedAndOnlyTheirChangesAreSent) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (run under xvfb-run)";
    ServerView server;
    ASSERT_TRUE(server.Open());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELMAR_PRESENT", "surface", 1);
    SdlPlatform platform(VELMAR_GAME_DIR "/fonts");
    const std::string title = "Velmar window test";
    platform.SetCaption(title);
    const bool opened = platform.OpenDisplay(800, 600, false);
    unsetenv("VELMAR_PRESENT");
    ASSERT_TRUE(opened);
    EXPECT_EQ(platform.Path(), SdlPlatform::PresentPath::Surface);
    EXPECT_EQ(platform.ScreenScale(), ScaleToFill(server.ScreenWidth(), server.ScreenHeight()));
    Window window = 0;
    PlatformEvent event;
    ASSERT_TRUE(WaitFor(
        [&] {
            while (platform.PollEvent(event)) {}
            return (window = server.Find(title)) != 0;
        },
        5000));
    // The window system's word of the window's fitted size, as a game's
    // frames would take it in.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    WaitFor(
        [&] {
            while (platform.PollEvent(event)) {}
            return std::chrono::steady_clock::now() > settled;
        },
        1000);
    int width = 0, height = 0;
    server.Read(window, width, height);
    const TRect box = BoardBox(width, height, 800, 600);
    ASSERT_FALSE(box.Empty());
    // Reads the board's box of the window until every pixel matches (the
    // window system may take a moment to show what it was sent); says
    // where the last reading differed.
    auto shows = [&](auto expected) {
        std::string difference;
        const bool matched = WaitFor(
            [&] {
                int w = 0, h = 0;
                const std::vector<uint32_t> shown = server.Read(window, w, h);
                if (w != width || h != height) {
                    difference = "the window's size changed";
                    return false;
                }
                for (int y = 0; y < box.Height(); ++y)
                    for (int x = 0; x < box.Width(); ++x) {
                        const uint32_t want = expected(x, y);
                        if (want == 1) continue;  // not checked
                        const uint32_t got = shown[static_cast<size_t>(box.Top + y) * w + box.Left + x];
                        if (got != want) {
                            std::ostringstream out;
                            out << "at " << x << "," << y << ": " << std::hex << got << " for " << want;
                            difference = out.str();
                            return false;
                        }
                    }
                return true;
            },
            2000);
        if (!matched) ADD_FAILURE() << difference;
        return matched;
    };

    // A frame of the box's own size is shown exactly, then a change to it.
    const int pitch = box.Width() + 5;
    std::vector<uint32_t> frame(static_cast<size_t>(pitch) * box.Height());
    std::mt19937 random(7);
    for (uint32_t& p : frame) p = random() & 0xFFFFFFu;
    auto framePixel = [&](int x, int y) { return frame[static_cast<size_t>(y) * pitch + x]; };
    platform.PresentSharp(frame.data(), box.Width(), box.Height(), pitch);
    EXPECT_TRUE(shows(framePixel));
    for (int y = 100; y < 123; ++y)
        for (int x = 200; x < 237; ++x) frame[static_cast<size_t>(y) * pitch + x] = 0x123456;
    platform.PresentSharp(frame.data(), box.Width(), box.Height(), pitch);
    EXPECT_TRUE(shows(framePixel));

    // The sharp frame at the screen's multiple, shrunk to the window:
    // four plain quarters, each plain to within a few pixels of its edges.
    const int k = platform.ScreenScale();
    const uint32_t quarters[] = {0xE02010, 0x10C040, 0x2030F0, 0xF0F0F0};
    std::vector<uint32_t> sharp(static_cast<size_t>(800 * k) * 600 * k);
    for (int y = 0; y < 600 * k; ++y)
        for (int x = 0; x < 800 * k; ++x)
            sharp[static_cast<size_t>(y) * 800 * k + x] = quarters[(y >= 300 * k) * 2 + (x >= 400 * k)];
    platform.PresentSharp(sharp.data(), 800 * k, 600 * k, 800 * k);
    EXPECT_TRUE(shows([&](int x, int y) {
        const int across = x * 2 - box.Width(), down = y * 2 - box.Height();  // twice the distance to the middle
        if (std::abs(across) <= 6 || std::abs(down) <= 6) return 1u;
        return quarters[(down > 0) * 2 + (across > 0)];
    }));

    // A classic frame after a sharp one is shown whole.
    std::vector<uint16_t> classic(800 * 600, 0xF800);
    platform.Present(classic.data(), 800, 600, 800);
    EXPECT_TRUE(shows([](int, int) { return 0xFF0000u; }));

    // The pointer in the window is given in the board's pixels. Moves from
    // before (the window appearing under the pointer) may still be queued:
    // the last move read is the one that counts.
    server.MovePointer(window, box.Left + box.Width() / 2, box.Top + box.Height() / 4);
    int lastX = -1, lastY = -1;
    WaitFor(
        [&] {
            while (platform.PollEvent(event))
                if (event.type == PlatformEvent::Type::MouseMove) {
                    lastX = event.x;
                    lastY = event.y;
                }
            return std::abs(lastX - 400) <= 1 && std::abs(lastY - 150) <= 1;
        },
        2000);
    EXPECT_NEAR(lastX, 400, 1);
    EXPECT_NEAR(lastY, 150, 1);
    platform.CloseDisplay();
}

}  // namespace
}  // namespace velmar
