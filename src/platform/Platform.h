// The narrow seam between the game and the machine it runs on.
//
// The game core never includes SDL: it talks to the window, the clock, the
// text renderer and the audio device only through this interface. Two
// implementations exist: SdlPlatform (a real window, sound and music) and
// HeadlessPlatform (frames in memory, injected events, a virtual clock and
// recorded audio requests) for tests and the driver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmar {

// Virtual-key codes the game understands (the values the keyboard handlers
// compare against).
namespace vk {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Escape = 27;
constexpr int Up = 38;
constexpr int F1 = 112;
constexpr int F2 = 113;
// Keys whose press types a character into a name: Backspace, Enter, the
// space bar, digits, letters, the keypad and the punctuation keys.
constexpr bool TypesText(int key) {
    return key == Back || key == Return || key == 32 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
           (key >= 96 && key <= 111) || (key >= 186 && key <= 223);
}
}  // namespace vk

enum class MouseButton { Left, Right, Middle };

struct ShiftState {
    bool shift = false;
    bool ctrl = false;
};

struct PlatformEvent {
    enum class Type {
        MouseMove,    // x, y on the 800x600 surface
        MouseDown,    // button
        MouseUp,      // button
        KeyDown,      // key (virtual-key code), shift
        KeyUp,        // key, shift (state after the release)
        KeyPress,     // ch: one typed character (Backspace 8, Enter 13, Escape 27 included)
        Activate,     // the window gained focus
        Deactivate,   // the window lost focus
        Quit,         // the window manager asked the window to close
        MusicNotify,  // an asynchronous music command completed
        DropFile,     // path: a file or folder dropped on the window
    };
    Type type = Type::MouseMove;
    int x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    int key = 0;
    ShiftState shift;
    unsigned char ch = 0;
    std::string path;
    uint32_t time = 0;  // when it happened, on the platform's clock (Milliseconds)
};

// A rendered line of text: one coverage byte (0..255) per pixel.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width * height, row-major
};

// A loaded font at one size and style.
class Font {
public:
    virtual ~Font() = default;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int Height() = 0;
    virtual TextMask Render(const std::string& text) = 0;
};

// One loaded sound effect (the platform's buffer); copies share the samples.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual std::unique_ptr<SoundBuffer> Duplicate() = 0;  // null when no copy can be made
    virtual void Play(bool looped) = 0;                    // from the current position
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    virtual bool Playing() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- clock and window -------------------------------------------------
    virtual uint32_t Milliseconds() = 0;
    virtual bool PollEvent(PlatformEvent& event) = 0;
    // Sleeps until an event is pending or maxMs have passed; true when an event
    // is pending. The frame loop calls it while the display is lost, so that a
    // minimised game does not spin, and while nothing is due.
    virtual bool WaitForEvent(uint32_t maxMs) = 0;
    // Opens (or reopens) the 800x600 full-screen surface; false when impossible.
    virtual bool OpenDisplay(int width, int height, bool fullScreen) = 0;
    virtual void CloseDisplay() = 0;
    // True while the display cannot be shown (window minimised or hidden).
    virtual bool DisplayLost() = 0;
    // True once the connection to the window system broke for good (the X
    // server ended): the platform has handed the game one Quit, shows
    // nothing more and opens no display again.
    virtual bool DisplayServerGone() { return false; }
    // Shows an RGB565 frame; waits for the vertical blank where it can. Only
    // what changed since the last frame shown is uploaded; a frame equal to it
    // is not shown again, and the real window then waits for the display's
    // next refresh instead, so the loop keeps the pace the page flip gives it.
    virtual void Present(const uint16_t* pixels, int width, int height, int pitchPixels) = 0;
    // Shows a frame known to be the same as the one last given to Present:
    // nothing is compared or uploaded unless the screen lost that picture.
    virtual void PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) {
        Present(pixels, width, height, pitchPixels);
    }
    // The multiple of the 800x600 board at which it fills the screen the game
    // starts on: the smallest whole one, at most 4; 1 where the screen is no
    // larger than the board. The sharp look draws at it.
    virtual int ScreenScale() { return 1; }
    // The same for a 32-bit frame (0x00RRGGBB) of the board drawn at a
    // multiple of its size: only what changed is uploaded, and the window's
    // scaler fits it to the window.
    virtual void PresentSharp(const uint32_t* /*pixels*/, int /*width*/, int /*height*/, int /*pitchPixels*/) {}
    virtual void PresentSharpUnchanged(const uint32_t* pixels, int width, int height, int pitchPixels) {
        PresentSharp(pixels, width, height, pitchPixels);
    }
    // A frame passes without a picture (the window is not active): the real
    // window waits for the display's next refresh as a present would.
    virtual void PassFrame() {}
    // No frame runs (the game is paused): a window the desktop uncovered
    // meanwhile gets its last picture back, and nothing else happens.
    virtual void Repaint() {}
    virtual bool WindowActive() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual void ShowError(const std::string& title, const std::string& message) = 0;
    virtual void OpenUrl(const std::string& url) = 0;

    // --- text ---------------------------------------------------------------
    // name is a face name as the game uses it ("Arial"); sizes are points at 96 DPI.
    virtual std::unique_ptr<Font> OpenFont(const std::string& name, int points, bool bold) = 0;

    // --- sound effects ---------------------------------------------------
    virtual bool OpenAudio() = 0;  // false when there is no sound device
    virtual void CloseAudio() = 0;
    // A RIFF WAVE file in memory; null when it cannot be made into a buffer.
    virtual std::unique_ptr<SoundBuffer> MakeSoundBuffer(const std::vector<uint8_t>& riffWave,
                                                         const std::string& name) = 0;

    // --- music (one MIDI file at a time) -----------------------------------
    // Opening completes asynchronously: a MusicNotify event follows.
    virtual bool MusicOpen(const std::string& path) = 0;
    virtual void MusicPlay() = 0;
    virtual void MusicStop() = 0;
    virtual void MusicClose() = 0;

    // --- volume lines: 0 auxiliary, 1 wave out, 2 MIDI out -----------------
    // The 32-bit value holds the left channel in its low 16 bits and the right
    // channel in its high 16 bits. Returns false when the line has no device.
    virtual bool GetLineVolume(int line, uint32_t& value) = 0;
    virtual void SetLineVolume(int line, uint32_t value) = 0;
};

}  // namespace velmar
