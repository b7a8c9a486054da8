// The real machine: an SDL2 window (desktop full screen, 800x600 scaled and
// letterboxed), its events, the clock, SDL_ttf text and SDL_mixer audio.
//
// Two ways to the screen. With a graphics card, frames go to a texture that
// the card stretches over the window. Where the drawing is done by the
// processor anyway (a software OpenGL, no OpenGL at all), a stretched
// texture costs a whole window's pixels for every picture however little
// changed, so frames are fitted to the window here, rectangle by changed
// rectangle, and only those rectangles of the window are sent.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/FrameScaler.h"
#include "platform/Platform.h"
#include "platform/PresentedFrame.h"
#include "platform/TtfFont.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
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
    int ScreenScale() override;
    void PresentSharp(const uint32_t* pixels, int width, int height, int pitchPixels) override;
    void PresentSharpUnchanged(const uint32_t* pixels, int width, int height, int pitchPixels) override;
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

    // How frames reach the window (chosen when it opens; VELMAR_PRESENT=
    // surface or texture in the environment asks for one).
    enum class PresentPath { Texture, Surface };
    PresentPath Path() const { return path_; }

private:
    template <typename Pixel>
    void Show(BasicPresentedFrame<Pixel>& presented, bool sharp, const Pixel* pixels, int width, int height,
              int pitchPixels);
    template <typename Pixel>
    void ShowUnchanged(BasicPresentedFrame<Pixel>& presented, bool sharp, const Pixel* pixels, int width, int height,
                       int pitchPixels);
    // The picture last shown is still held (texture or window surface).
    bool HoldsPicture() const;
    void ShowAgain();
    bool StartVideo();
    bool MakeRenderer();
    PresentPath ChoosePath();
    void ShowOnSurface(const std::vector<TRect>& changed);
    void PaceToRefresh();
    void Translate(const SDL_Event& event);
    void WindowChanged(int windowEvent);
    void PushMouse(PlatformEvent::Type type, int x, int y, MouseButton button = MouseButton::Left);
    void ToggleFullScreen();
    void FitWindowToDesktop();
    bool MakeTexture(int width, int height, bool sharp);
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
    bool textureSharp_ = false;  // 32-bit, for the sharp frames
    PresentPath path_ = PresentPath::Texture;
    // The window's own pixels (surface path) and where the board is in them.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    bool surfaceFilled_ = false;  // holds the picture last shown, fitted
    TRect box_;
    FrameScaler scaler_;
    // The picture last shown: a classic or a sharp frame.
    PresentedFrame presented_;
    PresentedSharpFrame presentedSharp_;
    bool shownSharp_ = false;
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
