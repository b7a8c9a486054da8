// The real machine: an SDL2 window (desktop full screen, 800x600 scaled and
// letterboxed), its events, the clock, SDL_ttf text and SDL_mixer audio.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/PresentedFrame.h"
#include "platform/TtfFont.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace velmar {

class SdlMixer;

class SdlPlatform final : public Platform {
public:
    // fontsDir: the game folder's fonts/ subfolder (the system's Liberation
    // folder is used for any file missing there).
    explicit SdlPlatform(std::string fontsDir);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    uint32_t Milliseconds() override;
    bool PollEvent(PlatformEvent& event) override;
    bool WaitForEvent(uint32_t maxMs) override;
    bool OpenDisplay(int width, int height, bool fullScreen) override;
    void CloseDisplay() override;
    bool DisplayLost() override;
    bool DisplayServerGone() override { return displayServerGone_; }
    // Called when the window system's connection broke: from then on nothing
    // of SDL's video is touched (it would wait for the server for ever), and
    // the next poll hands the game one Quit.
    void LoseDisplayServer() { displayServerGone_ = true; }
    void Present(const uint16_t* pixels, int width, int height, int pitchPixels) override;
    void PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) override;
    void PassFrame() override;
    void Repaint() override;
    bool WindowActive() override;
    void SetCaption(const std::string& caption) override;
    void ShowCursor(bool visible) override;
    void ShowError(const std::string& title, const std::string& message) override;
    void OpenUrl(const std::string& url) override;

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
    void Translate(const SDL_Event& event);
    void WindowChanged(int windowEvent);
    void PushMouse(PlatformEvent::Type type, int x, int y, MouseButton button = MouseButton::Left);
    void ToggleFullScreen();
    void FitWindowToDesktop();
    bool MakeTexture(int width, int height);
    void ShowTexture();
    void WaitForNextRefresh();
    void ReadRefreshRate();

    std::string fontsDir_;
    SystemFonts systemFonts_;  // where the fonts are when the game folder has none
    TtfLibrary ttf_;
    std::shared_ptr<SdlMixer> mixer_;
    std::deque<PlatformEvent> pending_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int logicalWidth_ = 800;
    int logicalHeight_ = 600;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // What the texture holds: the picture last shown.
    PresentedFrame presented_;
    // The texture holds a whole picture (false for a new texture until its
    // first frame is uploaded).
    bool textureFilled_ = false;
    // The window was exposed, resized or restored: the next frame is shown
    // even if it is the same picture (from the texture, which still holds it).
    bool repaintDue_ = false;
    // Frames that show nothing new are paced to the display's refresh from here.
    std::chrono::steady_clock::time_point lastRefresh_{};
    std::chrono::steady_clock::duration refreshPeriod_ = std::chrono::microseconds(16667);
    // The frame size the window was last fitted with; a later, different
    // report of the window manager's frame fits it again.
    int fittedBorderTop_ = -1;
    int fittedBorderLeft_ = -1;
    bool videoStarted_ = false;
    bool swallowReturnUp_ = false;
    std::string caption_;
    bool cursorVisible_ = true;
    bool leaveSent_ = false;  // the Quit of a leave signal was handed over
    bool displayServerGone_ = false;
    bool goneSent_ = false;  // the Quit of the broken connection was handed over
};

}  // namespace velmar
