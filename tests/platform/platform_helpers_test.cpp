// The SDL platform's conversions, checked without a window or sound device.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "platform/KeyMapping.h"
#include "platform/Platform.h"
#include "platform/PlatformMath.h"
#include "platform/TextEncoding.h"
#include "platform/WindowFit.h"

namespace velmar {
namespace {

// SDL key symbols for keys without a character are scancodes with bit 30 set.
constexpr int32_t ScancodeKey(int scancode) { return scancode | (1 << 30); }

TEST(PlatformKeyMapping, SdlKeysBecomeTheGamesVirtualKeys) {
    struct Case {
        int32_t sdl;
        int expected;
    };
    const Case cases[] = {
        {'a', 'A'},
        {'p', 'P'},
        {'z', 'Z'},
        {'0', '0'},
        {'9', '9'},
        {27, vk::Escape},
        {13, vk::Return},
        {8, vk::Back},
        {9, vk::Tab},
        {ScancodeKey(82), vk::Up},        // SDLK_UP
        {ScancodeKey(58), vk::F1},        // SDLK_F1
        {ScancodeKey(59), vk::F2},        // SDLK_F2
        {ScancodeKey(225), vk::Shift},    // left shift
        {ScancodeKey(229), vk::Shift},    // right shift
        {ScancodeKey(224), vk::Control},  // left ctrl
        {ScancodeKey(228), vk::Control},  // right ctrl
        {ScancodeKey(88), vk::Return},    // keypad Enter
        {ScancodeKey(80), 37},            // left arrow
        {' ', 32},
        {ScancodeKey(127), 0},  // mute: no code in the game
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromSdlKeycode(c.sdl), c.expected) << "SDL key " << c.sdl;
    }
}

TEST(PlatformTextEncoding, TypedUtf8KeepsOnlyLatin1Characters) {
    struct Case {
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xE9"},  // é
        {"\xC3\xBF", "\xFF"},  // ÿ, the last Latin-1 character
        {"\xC4\x80", ""},      // U+0100, just beyond
        {"\xE2\x82\xAC", ""},  // €
        {"a\xF0\x9F\x98\x80"
         "b",
         "ab"},            // an emoji between letters
        {"\xC1\x81", ""},  // overlong 'A'
        {"\xC0\x80", ""},  // overlong NUL
        {"\xC3", ""},      // truncated sequence
        {"\xA9x", "x"},    // stray continuation byte
        {"\xC3x", "x"},    // lead byte followed by a plain letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << "input of " << c.utf8.size() << " bytes";
    }
}

TEST(PlatformTextEncoding, EveryLatin1ByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const std::string utf8 = Utf8FromLatin1(all);
    EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
    EXPECT_EQ(Latin1FromUtf8(utf8), all);
}

TEST(PlatformTextEncoding, StoredStringsShowAsUtf8WhenTheyAreUtf8) {
    struct Case {
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"Sunset", "Sunset"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                               // a UTF-8 file name
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},     // CJK
        {"Caf\xE9", "Caf\xC3\xA9"},                                   // a typed Latin-1 name
        {std::string(253, 'a') + "\xE6\x97", std::string(253, 'a')},  // cut to 255 bytes inside a character
        {"ab\xE6\x97", "ab\xC3\xA6\xC2\x97"},                         // shorter: not cut, not UTF-8
        {"\xC1\x81", "\xC3\x81\xC2\x81"},                             // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},                 // nor a surrogate
        {"\xE6\x97x", "\xC3\xA6\xC2\x97x"},                           // a sequence broken inside
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayUtf8(c.stored), c.shown) << c.stored;
}

TEST(PlatformMath, PointerPositionsArePinnedToTheSurface) {
    EXPECT_EQ(ClampCoordinate(-5, 800), 0);
    EXPECT_EQ(ClampCoordinate(0, 800), 0);
    EXPECT_EQ(ClampCoordinate(799, 800), 799);
    EXPECT_EQ(ClampCoordinate(800, 800), 799);
    EXPECT_EQ(ClampCoordinate(5000, 600), 599);
}

TEST(PlatformMath, LineVolumeBecomesTheAverageMixerLevel) {
    EXPECT_EQ(MixerLevelFromLineVolume(0xFFFFFFFFu), 128);
    EXPECT_EQ(MixerLevelFromLineVolume(0), 0);
    EXPECT_EQ(MixerLevelFromLineVolume(0x0000FFFFu), 64);  // left only: half
    EXPECT_EQ(MixerLevelFromLineVolume(0xFFFF0000u), 64);  // right only: half
    // The game writes both channels as v * 256 for v in 0..255.
    int previous = -1;
    for (uint32_t v = 0; v <= 255; ++v) {
        const int level = MixerLevelFromLineVolume(v * 0x1000100u);
        EXPECT_GE(level, previous) << v;
        previous = level;
    }
    EXPECT_EQ(MixerLevelFromLineVolume(255u * 0x1000100u), 128);
    EXPECT_EQ(MixerLevelFromLineVolume(128u * 0x1000100u), 64);
}

TEST(PlatformWindowFit, TheWindowIsTheLargestBoardShapeTheUsableDesktopHolds) {
    struct Case {
        const char* desktop;
        TRect usable;
        WindowBorders borders;
        TRect expected;
    };
    const Case cases[] = {
        {"small screen, no frame", Bounds(0, 0, 1024, 600), {}, Bounds(112, 0, 800, 600)},
        {"small screen with a title bar", Bounds(0, 0, 1024, 600), {30, 0, 0, 0}, Bounds(132, 30, 760, 570)},
        {"small screen, framed on every side", Bounds(0, 0, 1024, 600), {24, 4, 4, 4}, Bounds(132, 25, 760, 570)},
        {"exactly the board", Bounds(0, 0, 800, 600), {}, Bounds(0, 0, 800, 600)},
        {"smaller than the board", Bounds(0, 0, 640, 480), {}, Bounds(0, 0, 640, 480)},
        {"full HD less a bottom panel", Bounds(0, 0, 1920, 1040), {28, 0, 0, 0}, Bounds(286, 28, 1348, 1011)},
        {"a left panel moves the window right", Bounds(64, 0, 1216, 1024), {}, Bounds(64, 56, 1216, 912)},
        {"a second display", Bounds(1920, 0, 1280, 1024), {20, 2, 2, 2}, Bounds(1922, 42, 1276, 957)},
        {"tall portrait desktop", Bounds(0, 0, 1080, 1920), {}, Bounds(0, 555, 1080, 810)},
        {"no usable area reported", Bounds(0, 0, 0, 0), {}, Bounds(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        const TRect box = FitWindow(c.usable, c.borders);
        EXPECT_EQ(box, c.expected) << c.desktop << ": got " << box.Left << "," << box.Top << " " << box.Width() << "x"
                                   << box.Height();
        if (c.usable.Width() <= 0) continue;
        // The inside keeps the board's shape and the frame stays on the desktop.
        EXPECT_EQ(box.Width() * 3, box.Height() * 4) << c.desktop;
        EXPECT_GE(box.Left - c.borders.left, c.usable.Left) << c.desktop;
        EXPECT_GE(box.Top - c.borders.top, c.usable.Top) << c.desktop;
        EXPECT_LE(box.Right + c.borders.right, c.usable.Right) << c.desktop;
        EXPECT_LE(box.Bottom + c.borders.bottom, c.usable.Bottom) << c.desktop;
    }
}

TEST(PlatformWindowFit, TheSharpScaleIsTheSmallestWholeMultipleCoveringTheBoardsBox) {
    struct Case {
        int width, height, k;
    };
    const Case cases[] = {
        // A wider screen than the board's shape: its height decides.
        {640, 480, 1},   {800, 600, 1},   {801, 601, 2},   {801, 600, 1},   {1366, 600, 1},
        {1024, 768, 2},  {1920, 1080, 2}, {1920, 1200, 2}, {2560, 1440, 3}, {2400, 1800, 3},
        {2401, 1801, 4}, {3840, 2160, 4}, {7680, 4320, 4}, {1080, 1920, 2}, {0, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleToFill(c.width, c.height), c.k) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace velmar
