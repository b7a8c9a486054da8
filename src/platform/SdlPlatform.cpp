#include "platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/DisplayServerWatch.h"
#include "platform/KeyMapping.h"
#include "platform/LeaveSignals.h"
#include "platform/PlatformMath.h"
#include "platform/SdlAudio.h"
#include "platform/TextEncoding.h"
#include "platform/TypedText.h"
#include "platform/WindowFit.h"

namespace velmar {

namespace {

ShiftState ShiftFromModifiers(Uint16 modifiers) {
    ShiftState state;
    state.shift = (modifiers & KMOD_SHIFT) != 0;
    state.ctrl = (modifiers & KMOD_CTRL) != 0;
    return state;
}

bool ButtonFromSdl(Uint8 sdlButton, MouseButton& button) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        button = MouseButton::Left;
        return true;
    case SDL_BUTTON_RIGHT:
        button = MouseButton::Right;
        return true;
    case SDL_BUTTON_MIDDLE:
        button = MouseButton::Middle;
        return true;
    default:
        return false;
    }
}

}  // namespace

SdlPlatform::SdlPlatform(std::string fontsDir) : fontsDir_(std::move(fontsDir)), mixer_(std::make_shared<SdlMixer>()) {
    // The game catches the signals that end a session itself (LeaveSignals),
    // SIGHUP included, which SDL's own handlers leave out.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("Cannot start SDL: ") + SDL_GetError());
    }
}

SdlPlatform::~SdlPlatform() {
    mixer_->Shutdown();
    // Closing anything of a broken connection waits for the server for ever:
    // the process ends with the window as it is.
    if (displayServerGone_) return;
    CloseDisplay();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    // The last user lets SDL release what it keeps beyond its subsystems
    // (its desktop-bus connection among them).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

uint32_t SdlPlatform::Milliseconds() { return SDL_GetTicks(); }

// --- window ------------------------------------------------------------------

bool SdlPlatform::StartVideo() {
    if (videoStarted_) return true;
    if (displayServerGone_) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    // Files dragged from the desktop: a picture dropped on a menu is opened.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    return true;
}

int SdlPlatform::ScreenScale() {
    if (displayServerGone_ || !StartVideo()) return 1;
    const int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 1;
    return ScaleToFill(mode.w, mode.h, logicalWidth_, logicalHeight_);
}

bool SdlPlatform::OpenDisplay(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0 || displayServerGone_) return false;
    if (!StartVideo()) return false;
    logicalWidth_ = width;
    logicalHeight_ = height;
    if (window_ == nullptr) {
        const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_ =
            SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (window_ == nullptr) {
            std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
            return false;
        }
        const bool rendered = MakeRenderer();
        path_ = ChoosePath();
        if (path_ == PresentPath::Surface) {
            if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            // The window system's own image of the window, never a texture
            // in disguise.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            surface_ = SDL_GetWindowSurface(window_);
            if (surface_ == nullptr || surface_->format->BytesPerPixel != 4) {
                std::fprintf(stderr, "SDL window surface: %s\n", surface_ == nullptr ? SDL_GetError() : "not 32-bit");
                surface_ = nullptr;
                path_ = PresentPath::Texture;
                if (!MakeRenderer()) {
                    CloseDisplay();
                    return false;
                }
            }
        } else if (!rendered) {
            CloseDisplay();
            return false;
        }
        WatchDisplayServer(window_, displayServerGone_);
    } else {
        SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if (renderer_ != nullptr) SDL_RenderSetLogicalSize(renderer_, width, height);
    if (!fullScreen) FitWindowToDesktop();
    if (path_ == PresentPath::Texture && !MakeTexture(width, height, false)) {
        CloseDisplay();
        return false;
    }
    ReadRefreshRate();
    presented_.Invalidate();
    presentedSharp_.Invalidate();
    surfaceFilled_ = false;
    SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    return true;
}

bool SdlPlatform::MakeRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
    return renderer_ != nullptr;
}

SdlPlatform::PresentPath SdlPlatform::ChoosePath() {
    if (const char* asked = SDL_getenv("VELMAR_PRESENT")) {
        if (std::strcmp(asked, "surface") == 0) return PresentPath::Surface;
        if (std::strcmp(asked, "texture") == 0 && renderer_ != nullptr) return PresentPath::Texture;
    }
    SDL_RendererInfo info;
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return PresentPath::Surface;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return PresentPath::Surface;
    // An OpenGL drawn by the processor (Mesa's llvmpipe and softpipe, a
    // virtual machine's or a remote desktop's stand-in) stretches the
    // texture on the processor too, over the whole window.
    if (std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned int);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlRenderer = 0x1F01;
        const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
        if (name == nullptr) return PresentPath::Surface;
        const std::string renderer(reinterpret_cast<const char*>(name));
        for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"}) {
            if (renderer.find(software) != std::string::npos) return PresentPath::Surface;
        }
    }
    return PresentPath::Texture;
}

bool SdlPlatform::MakeTexture(int width, int height, bool sharp) {
    if (renderer_ == nullptr) return false;
    if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height && textureSharp_ == sharp)
        return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    presented_.Invalidate();
    presentedSharp_.Invalidate();
    textureFilled_ = false;
    texture_ = SDL_CreateTexture(renderer_, sharp ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) {
        std::fprintf(stderr, "SDL texture: %s\n", SDL_GetError());
        textureWidth_ = textureHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    textureWidth_ = width;
    textureHeight_ = height;
    textureSharp_ = sharp;
    return true;
}

void SdlPlatform::CloseDisplay() {
    surface_ = nullptr;  // the window's own
    if (displayServerGone_) {
        // Forgotten, not destroyed: SDL would wait for the server's answer.
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        return;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    textureFilled_ = false;
    surfaceFilled_ = false;
    presented_.Invalidate();
    presentedSharp_.Invalidate();
    repaintDue_ = false;
    fittedBorderTop_ = fittedBorderLeft_ = -1;
}

bool SdlPlatform::DisplayLost() {
    if (window_ == nullptr || displayServerGone_) return true;
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlPlatform::Present(const uint16_t* pixels, int width, int height, int pitchPixels) {
    Show(presented_, false, pixels, width, height, pitchPixels);
}

void SdlPlatform::PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) {
    ShowUnchanged(presented_, false, pixels, width, height, pitchPixels);
}

void SdlPlatform::PresentSharp(const uint32_t* pixels, int width, int height, int pitchPixels) {
    Show(presentedSharp_, true, pixels, width, height, pitchPixels);
}

void SdlPlatform::PresentSharpUnchanged(const uint32_t* pixels, int width, int height, int pitchPixels) {
    ShowUnchanged(presentedSharp_, true, pixels, width, height, pitchPixels);
}

template <typename Pixel>
void SdlPlatform::Show(BasicPresentedFrame<Pixel>& presented, bool sharp, const Pixel* pixels, int width, int height,
                       int pitchPixels) {
    if (displayServerGone_ || window_ == nullptr || pixels == nullptr || width <= 0 || pitchPixels < width) return;
    if (sharp != shownSharp_) {
        // The other kind of frame is on the screen: this one is shown whole.
        presented_.Invalidate();
        presentedSharp_.Invalidate();
        shownSharp_ = sharp;
    }
    if (path_ == PresentPath::Texture && !MakeTexture(width, height, sharp)) return;
    const std::vector<TRect>& changed = presented.Take(pixels, width, height, pitchPixels);
    if (changed.empty() && !repaintDue_) {
        WaitForNextRefresh();
        return;
    }
    if (path_ == PresentPath::Surface) {
        ShowOnSurface(changed);
        return;
    }
    const int pitchBytes = pitchPixels * static_cast<int>(sizeof(Pixel));
    for (const TRect& rect : changed) {
        const SDL_Rect area{rect.Left, rect.Top, rect.Width(), rect.Height()};
        SDL_UpdateTexture(texture_, &area, pixels + static_cast<size_t>(rect.Top) * pitchPixels + rect.Left,
                          pitchBytes);
    }
    textureFilled_ = true;
    ShowTexture();
}

template <typename Pixel>
void SdlPlatform::ShowUnchanged(BasicPresentedFrame<Pixel>& presented, bool sharp, const Pixel* pixels, int width,
                                int height, int pitchPixels) {
    if (displayServerGone_) return;
    if (sharp != shownSharp_ || !presented.Holds(width, height) || !HoldsPicture()) {
        Show(presented, sharp, pixels, width, height, pitchPixels);
        return;
    }
    if (repaintDue_) {
        ShowAgain();
        return;
    }
    WaitForNextRefresh();
}

bool SdlPlatform::HoldsPicture() const {
    if (window_ == nullptr || displayServerGone_) return false;
    if (path_ == PresentPath::Texture) return texture_ != nullptr && textureFilled_;
    // The window's pixels can be made again from the frame kept.
    return shownSharp_ ? presentedSharp_.Holds(presentedSharp_.Width(), presentedSharp_.Height())
                       : presented_.Holds(presented_.Width(), presented_.Height());
}

void SdlPlatform::ShowAgain() {
    if (path_ == PresentPath::Texture) {
        ShowTexture();
    } else {
        ShowOnSurface({});
    }
}

void SdlPlatform::PassFrame() {
    // An inactive window keeps its last picture; one the desktop exposed
    // meanwhile gets it back.
    if (repaintDue_ && HoldsPicture()) {
        ShowAgain();
        return;
    }
    WaitForNextRefresh();
}

void SdlPlatform::Repaint() {
    if (repaintDue_ && HoldsPicture()) ShowAgain();
}

void SdlPlatform::ShowOnSurface(const std::vector<TRect>& changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        WaitForNextRefresh();
        return;
    }
    // A new surface (the window was resized) holds nothing yet.
    const bool whole =
        !surfaceFilled_ || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    box_ = BoardBox(surface->w, surface->h, logicalWidth_, logicalHeight_);
    const int frameWidth = shownSharp_ ? presentedSharp_.Width() : presented_.Width();
    const int frameHeight = shownSharp_ ? presentedSharp_.Height() : presented_.Height();
    scaler_.Configure(frameWidth, frameHeight, box_.Width(), box_.Height());
    const PixelShifts shifts{surface->format->Rshift, surface->format->Gshift, surface->format->Bshift};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int pitch = surface->pitch / 4;
    uint32_t* boxPixels = static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(box_.Top) * pitch +
                          static_cast<size_t>(box_.Left);
    auto scale = [&](const TRect& area) {
        if (shownSharp_) {
            scaler_.Scale(presentedSharp_.Pixels().data(), frameWidth, boxPixels, pitch, area, shifts);
        } else {
            scaler_.Scale(presented_.Pixels().data(), frameWidth, boxPixels, pitch, area, shifts);
        }
    };
    std::vector<SDL_Rect> sent;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars
        scale(TRect{0, 0, box_.Width(), box_.Height()});
    } else {
        for (const TRect& rect : changed) {
            const TRect area = scaler_.Reach(rect);
            if (area.Empty()) continue;
            scale(area);
            sent.push_back(SDL_Rect{box_.Left + area.Left, box_.Top + area.Top, area.Width(), area.Height()});
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    surfaceFilled_ = true;
    PaceToRefresh();
    // A window the desktop uncovered or resized is sent whole.
    if (whole || repaintDue_ || sent.empty()) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    }
    repaintDue_ = false;
    lastRefresh_ = std::chrono::steady_clock::now();
}

void SdlPlatform::PaceToRefresh() {
    // No more pictures than the display shows: where the present does not
    // wait for the vertical blank (a virtual or software display, the
    // window surface), frames that come faster (a pass for each pointer
    // move) wait for the display's pace here. A little short of a whole
    // period, so that a present that does wait is never pushed past its
    // blank.
    const auto earliest = lastRefresh_ + refreshPeriod_ - std::chrono::milliseconds(2);
    if (std::chrono::steady_clock::now() < earliest) std::this_thread::sleep_until(earliest);
}

void SdlPlatform::ShowTexture() {
    PaceToRefresh();
    // The black bars around a picture that does not fill the window; a
    // window of the picture's own proportions has none, and the copy covers
    // every pixel of it (with a software renderer, a clear is a pass over
    // the whole window).
    int outputWidth = 0, outputHeight = 0;
    const bool bars =
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 ||
        static_cast<int64_t>(outputWidth) * logicalHeight_ != static_cast<int64_t>(outputHeight) * logicalWidth_;
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);  // waits for the vertical blank (or SDL's stand-in for it)
    repaintDue_ = false;
    lastRefresh_ = std::chrono::steady_clock::now();
}

void SdlPlatform::WaitForNextRefresh() {
    // Nothing is shown, so nothing waits for the vertical blank: the loop
    // sleeps to the display's next refresh instead of spinning, and the game's
    // clock sees frames as far apart as when every frame was shown.
    const auto now = std::chrono::steady_clock::now();
    const auto due = lastRefresh_ + refreshPeriod_;
    if (now < due) {
        std::this_thread::sleep_until(due);
        lastRefresh_ = due;
    } else {
        lastRefresh_ = now;
    }
}

void SdlPlatform::ReadRefreshRate() {
    int hertz = 0;
    SDL_DisplayMode mode;
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) hertz = mode.refresh_rate;
    if (hertz <= 0 || hertz > 1000) hertz = 60;  // not reported: the common rate
    refreshPeriod_ =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / hertz));
}

void SdlPlatform::FitWindowToDesktop() {
    if (window_ == nullptr) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) return;
    WindowBorders borders;
    if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) {
        borders = WindowBorders{};  // not known (yet): the window manager may report them once it is shown
    }
    fittedBorderTop_ = borders.top;
    fittedBorderLeft_ = borders.left;
    const TRect box = FitWindow(Bounds(area.x, area.y, area.w, area.h), borders, logicalWidth_, logicalHeight_);
    SDL_SetWindowSize(window_, box.Width(), box.Height());
    SDL_SetWindowPosition(window_, box.Left, box.Top);
}

bool SdlPlatform::WindowActive() {
    return window_ != nullptr && !displayServerGone_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlPlatform::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (window_ != nullptr && !displayServerGone_) SDL_SetWindowTitle(window_, Utf8FromLatin1(caption).c_str());
}

void SdlPlatform::ShowCursor(bool visible) {
    cursorVisible_ = visible;
    if (videoStarted_ && !displayServerGone_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::ToggleFullScreen() {
    if (window_ == nullptr || displayServerGone_) return;
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (fullScreen) FitWindowToDesktop();
    repaintDue_ = true;
}

void SdlPlatform::ShowError(const std::string& title, const std::string& message) {
    // Always on stderr too: a run without a display must still say what went wrong.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (displayServerGone_) return;
    // The box works before the window exists too, and fails quickly without a display.
    // A full-screen window would cover the box.
    if (window_ != nullptr) SDL_SetWindowFullscreen(window_, 0);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Utf8FromLatin1(title).c_str(), Utf8FromLatin1(message).c_str(),
                             window_);
}

void SdlPlatform::OpenUrl(const std::string& url) {
    // SDL hands the address to the desktop's opener in a detached process.
    if (SDL_OpenURL(url.c_str()) != 0) std::fprintf(stderr, "Cannot open %s: %s\n", url.c_str(), SDL_GetError());
}

// --- events --------------------------------------------------------------------

bool SdlPlatform::PollEvent(PlatformEvent& event) {
    if (LeaveSignalled() && !leaveSent_) {
        leaveSent_ = true;
        event = PlatformEvent{};
        event.type = PlatformEvent::Type::Quit;
        return true;
    }
    if (displayServerGone_) {
        // The game leaves as when its window is closed; SDL's events come
        // through the broken connection and are not asked for any more.
        if (goneSent_) return false;
        goneSent_ = true;
        event = PlatformEvent{};
        event.type = PlatformEvent::Type::Quit;
        return true;
    }
    SDL_Event sdlEvent;
    while (pending_.empty() && SDL_PollEvent(&sdlEvent) != 0) {
        Translate(sdlEvent);
        // SDL stamps its events with the clock Milliseconds reads.
        for (PlatformEvent& translated : pending_) translated.time = sdlEvent.common.timestamp;
    }
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

bool SdlPlatform::WaitForEvent(uint32_t maxMs) {
    if (!pending_.empty() || (LeaveSignalled() && !leaveSent_)) return true;
    if (displayServerGone_) {
        if (!goneSent_) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(maxMs, 50)));
        return false;
    }
    // Blocks on the window system's connection (SDL 2.0.16 and later); SDL
    // wakes it for events pushed from other threads, such as the music's end.
    // The event stays queued for PollEvent.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(maxMs, INT32_MAX))) != 0;
}

void SdlPlatform::WindowChanged(int windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        repaintDue_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        surfaceFilled_ = false;  // the window's surface is made again at the new size
        repaintDue_ = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        ReadRefreshRate();
        repaintDue_ = true;
        break;
    default:
        break;
    }
    // The window manager may tell the frame's size only once the window is
    // shown: a window fitted without it is fitted again, once.
    if (windowEvent == SDL_WINDOWEVENT_EXPOSED && window_ != nullptr &&
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 && fittedBorderTop_ == 0 &&
        fittedBorderLeft_ == 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0)) {
            FitWindowToDesktop();
        }
    }
}

void SdlPlatform::PushMouse(PlatformEvent::Type type, int x, int y, MouseButton button) {
    if (path_ == PresentPath::Surface && window_ != nullptr) {
        // The window's pixels to the board's, through the box the board fills.
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
        const TRect box = BoardBox(windowWidth, windowHeight, logicalWidth_, logicalHeight_);
        if (!box.Empty()) {
            x = static_cast<int>(std::floor(static_cast<double>(x - box.Left) * logicalWidth_ / box.Width()));
            y = static_cast<int>(std::floor(static_cast<double>(y - box.Top) * logicalHeight_ / box.Height()));
        }
    }
    PlatformEvent event;
    event.type = type;
    event.x = ClampCoordinate(x, logicalWidth_);
    event.y = ClampCoordinate(y, logicalHeight_);
    event.button = button;
    pending_.push_back(event);
}

void SdlPlatform::Translate(const SDL_Event& sdlEvent) {
    PlatformEvent event;
    switch (sdlEvent.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:  // the session ends
        event.type = PlatformEvent::Type::Quit;
        pending_.push_back(event);
        break;
    case SDL_WINDOWEVENT:
        if (sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            event.type = PlatformEvent::Type::Activate;
            pending_.push_back(event);
        } else if (sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            event.type = PlatformEvent::Type::Deactivate;
            pending_.push_back(event);
        } else {
            WindowChanged(sdlEvent.window.event);
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: the next frame makes a new one and is
        // uploaded whole.
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        textureWidth_ = textureHeight_ = 0;
        textureFilled_ = false;
        presented_.Invalidate();
        presentedSharp_.Invalidate();
        repaintDue_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
        repaintDue_ = true;
        break;
    case SDL_MOUSEMOTION:
        PushMouse(PlatformEvent::Type::MouseMove, sdlEvent.motion.x, sdlEvent.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton button;
        if (!ButtonFromSdl(sdlEvent.button.button, button)) break;
        PushMouse(sdlEvent.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Type::MouseDown : PlatformEvent::Type::MouseUp,
                  sdlEvent.button.x, sdlEvent.button.y, button);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& keysym = sdlEvent.key.keysym;
        const bool down = sdlEvent.type == SDL_KEYDOWN;
        const bool isReturn = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;
        // Alt+Enter belongs to the window, not to the game.
        if (down && isReturn && (keysym.mod & KMOD_ALT) != 0) {
            if (sdlEvent.key.repeat == 0) ToggleFullScreen();
            swallowReturnUp_ = true;
            break;
        }
        if (!down && isReturn && swallowReturnUp_) {
            swallowReturnUp_ = false;
            break;
        }
        const int key = VirtualKeyFromSdlKeycode(keysym.sym);
        if (key == 0) break;
        event.type = down ? PlatformEvent::Type::KeyDown : PlatformEvent::Type::KeyUp;
        event.key = key;
        event.shift = ShiftFromModifiers(keysym.mod);
        pending_.push_back(event);
        // These keys type no text, but the game expects them as characters too.
        if (down && (key == vk::Back || key == vk::Return || key == vk::Escape)) {
            PlatformEvent typed;
            typed.type = PlatformEvent::Type::KeyPress;
            typed.ch = static_cast<unsigned char>(key);
            typed.shift = event.shift;
            pending_.push_back(typed);
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (const PlatformEvent& typed :
             TypedTextEvents(sdlEvent.text.text, ShiftFromModifiers(static_cast<Uint16>(SDL_GetModState()))))
            pending_.push_back(typed);
        break;
    case SDL_DROPFILE:
        // A file or folder dragged from the desktop onto the window.
        if (sdlEvent.drop.file != nullptr) {
            event.type = PlatformEvent::Type::DropFile;
            event.path = sdlEvent.drop.file;
            SDL_free(sdlEvent.drop.file);
            pending_.push_back(event);
        }
        break;
    case SDL_USEREVENT:
        if (sdlEvent.user.code == kMusicNotifyEventCode) {
            event.type = PlatformEvent::Type::MusicNotify;
            pending_.push_back(event);
        }
        break;
    default:
        break;
    }
}

// --- text and audio ------------------------------------------------------------

std::unique_ptr<Font> SdlPlatform::OpenFont(const std::string& name, int points, bool bold) {
    return OpenTtfFont(fontsDir_, name, points, bold, systemFonts_);
}

bool SdlPlatform::OpenAudio() { return mixer_->OpenEffects(); }

void SdlPlatform::CloseAudio() { mixer_->CloseEffects(); }

std::unique_ptr<SoundBuffer> SdlPlatform::MakeSoundBuffer(const std::vector<uint8_t>& riffWave,
                                                          const std::string& name) {
    return mixer_->MakeBuffer(riffWave, name);
}

bool SdlPlatform::MusicOpen(const std::string& path) { return mixer_->OpenMusic(path); }
void SdlPlatform::MusicPlay() { mixer_->PlayMusic(); }
void SdlPlatform::MusicStop() { mixer_->StopMusic(); }
void SdlPlatform::MusicClose() { mixer_->CloseMusic(); }

bool SdlPlatform::GetLineVolume(int line, uint32_t& value) { return mixer_->GetLineVolume(line, value); }
void SdlPlatform::SetLineVolume(int line, uint32_t value) { mixer_->SetLineVolume(line, value); }

}  // namespace velmar
