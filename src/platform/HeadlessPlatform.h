// The platform without a machine: frames stay in memory, events are injected,
// the clock moves only when told to, and sound and music requests are recorded.
// Tests and the headless driver run the real game on it. Text is rendered for
// real, so screenshots show it.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/PresentedFrame.h"
#include "platform/TtfFont.h"
#include "platform/TypedText.h"

namespace velmar {

// One request made of a sound buffer. Buffers are numbered in the order they are
// made (main buffers and their copies alike), so overlapping copies can be told apart.
struct SoundRequest {
    enum class Action { Play, Stop, Rewind };
    Action action = Action::Play;
    std::string name;
    int buffer = 0;
    bool looped = false;  // for Play
};

struct ErrorReport {
    std::string title;
    std::string message;
};

struct HeadlessAudio;  // shared between the platform and the buffers it made

class HeadlessPlatform final : public Platform {
public:
    // fontsDir: where the Liberation fonts are looked for first (empty: the system's).
    explicit HeadlessPlatform(std::string fontsDir = "");
    ~HeadlessPlatform() override;

    // --- what tests and the driver control -----------------------------------
    void Advance(uint32_t ms) { now_ += ms; }
    void SetTime(uint32_t ms) { now_ = ms; }
    // The event happens now (its time is the clock's), or at `time`: one
    // that happened during a frame and is handled after it.
    void Push(const PlatformEvent& event) { Push(event, now_); }
    void Push(PlatformEvent event, uint32_t time) {
        event.time = time;
        events_.push_back(std::move(event));
    }
    // UTF-8 text typed as the window's text input types it.
    void TypeText(const std::string& utf8) {
        for (const PlatformEvent& typed : TypedTextEvents(utf8)) Push(typed);
    }
    size_t PendingEvents() const { return events_.size(); }
    // A display that comes back has lost its picture, as a real window's has.
    void SetDisplayLost(bool lost);
    // The window system's connection breaks, as when the X server ends: one
    // Quit is queued ahead of every other event and no display opens again.
    void LoseDisplayServer();
    // Changes the focus; like the real window, a change queues Activate or Deactivate.
    void SetActive(bool active);
    void SetAudioAvailable(bool available) { audioAvailable_ = available; }
    void SetVolumeLineAvailable(int line, bool available);

    // Called after every present with the frame the game offered, once the
    // screen holds what was shown of it (the driver's --check-screen).
    using PresentObserver = std::function<void(const uint16_t* pixels, int width, int height, int pitchPixels)>;
    void SetPresentObserver(PresentObserver observer) { presentObserver_ = std::move(observer); }
    // The same for the sharp look's 32-bit frames.
    using SharpPresentObserver = std::function<void(const uint32_t* pixels, int width, int height, int pitchPixels)>;
    void SetSharpPresentObserver(SharpPresentObserver observer) { sharpObserver_ = std::move(observer); }
    // The screen's multiple of the board (1..4) that ScreenScale reports.
    void SetScreenScale(int scale) { screenScale_ = scale < 1 ? 1 : scale > 4 ? 4 : scale; }

    // --- what they inspect -----------------------------------------------------
    // The screen: made, like a real window's, only of the rectangles the
    // present path found changed and uploaded. width x height, no padding.
    const std::vector<uint16_t>& LastFrame() const { return screen_; }
    // The sharp look's screen (0x00RRGGBB), kept as Present keeps the
    // 16-bit one; LastPresentSharp tells which of the two the last frame was.
    const std::vector<uint32_t>& LastSharpFrame() const { return sharpScreen_; }
    int SharpFrameWidth() const { return sharpWidth_; }
    int SharpFrameHeight() const { return sharpHeight_; }
    bool LastPresentSharp() const { return lastSharp_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    int PresentCount() const { return presentCount_; }  // frames offered
    int ShownCount() const { return shownCount_; }      // frames that changed the screen
    const std::vector<TRect>& LastUpload() const { return lastUpload_; }
    const std::string& Caption() const { return caption_; }
    bool CursorVisible() const { return cursorVisible_; }
    const std::vector<ErrorReport>& Errors() const { return errors_; }
    const std::vector<std::string>& Urls() const { return urls_; }
    bool AudioOpen() const;

    const std::vector<SoundRequest>& SoundLog() const;
    void ClearSoundLog();
    // Names of the buffers sounding now (one entry per playing buffer).
    std::vector<std::string> PlayingSounds() const;
    // Every one-shot sound reaches its end; looped sounds go on until stopped.
    void FinishSounds();

    // "open PATH", "open-failed PATH", "play", "stop", "close", in request order.
    const std::vector<std::string>& MusicLog() const { return musicLog_; }
    const std::string& MusicFile() const { return musicFile_; }  // empty when closed
    bool MusicPlaying() const { return musicPlaying_; }
    // The playing track reaches its end; the player reports it like any completion.
    void FinishMusic();

    // --- Platform ------------------------------------------------------------------
    uint32_t Milliseconds() override { return now_; }
    bool PollEvent(PlatformEvent& event) override;
    // No real time passes here: a wait with nothing pending moves the clock on
    // by its whole length.
    bool WaitForEvent(uint32_t maxMs) override;
    bool OpenDisplay(int width, int height, bool fullScreen) override;
    void CloseDisplay() override {}
    bool DisplayLost() override { return displayLost_; }
    bool DisplayServerGone() override { return displayServerGone_; }
    void Present(const uint16_t* pixels, int width, int height, int pitchPixels) override;
    void PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) override;
    int ScreenScale() override { return screenScale_; }
    void PresentSharp(const uint32_t* pixels, int width, int height, int pitchPixels) override;
    void PresentSharpUnchanged(const uint32_t* pixels, int width, int height, int pitchPixels) override;
    bool WindowActive() override { return active_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void ShowCursor(bool visible) override { cursorVisible_ = visible; }
    void ShowError(const std::string& title, const std::string& message) override;
    void OpenUrl(const std::string& url) override { urls_.push_back(url); }

    std::unique_ptr<Font> OpenFont(const std::string& name, int points, bool bold) override;

    bool OpenAudio() override;
    void CloseAudio() override;
    std::unique_ptr<SoundBuffer> MakeSoundBuffer(const std::vector<uint8_t>& riffWave,
                                                 const std::string& name) override;

    bool MusicOpen(const std::string& path) override;
    void MusicPlay() override;
    void MusicStop() override;
    void MusicClose() override;

    bool GetLineVolume(int line, uint32_t& value) override;
    void SetLineVolume(int line, uint32_t value) override;

private:
    std::string fontsDir_;
    SystemFonts systemFonts_;  // where the fonts are when the game folder has none
    TtfLibrary ttf_;
    uint32_t now_ = 0;
    std::deque<PlatformEvent> events_;
    bool leaveSent_ = false;  // the Quit of a leave signal was handed over
    bool displayLost_ = false;
    bool displayServerGone_ = false;
    bool active_ = true;
    PresentedFrame presented_;
    std::vector<uint16_t> screen_;
    std::vector<TRect> lastUpload_;
    PresentObserver presentObserver_;
    SharpPresentObserver sharpObserver_;
    int screenScale_ = 1;
    std::vector<uint32_t> sharpScreen_;
    int sharpWidth_ = 0;
    int sharpHeight_ = 0;
    bool lastSharp_ = false;
    bool presentedSharpValid_ = false;  // the screen holds the last sharp frame
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int presentCount_ = 0;
    int shownCount_ = 0;
    std::string caption_;
    bool cursorVisible_ = true;
    std::vector<ErrorReport> errors_;
    std::vector<std::string> urls_;

    bool audioAvailable_ = true;
    std::shared_ptr<HeadlessAudio> audio_;

    std::vector<std::string> musicLog_;
    std::string musicFile_;
    bool musicPlaying_ = false;

    std::array<uint32_t, 3> lineVolumes_{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<bool, 3> lineAvailable_{false, true, true};
};

}  // namespace velmar
