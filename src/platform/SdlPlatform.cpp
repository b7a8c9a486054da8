#include "platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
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

bool SdlPlatform::OpenDisplay(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0 || displayServerGone_) return false;
    if (!videoStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return false;
        }
        videoStarted_ = true;
        // Files dragged from the desktop: a picture dropped on a menu is opened.
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    }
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
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
            CloseDisplay();
            return false;
        }
        WatchDisplayServer(window_, displayServerGone_);
    } else {
        SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    if (!fullScreen) FitWindowToDesktop();
    if (!MakeTexture(width, height)) {
        CloseDisplay();
        return false;
    }
    ReadRefreshRate();
    presented_.Invalidate();
    SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    return true;
}

bool SdlPlatform::MakeTexture(int width, int height) {
    if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    presented_.Invalidate();
    textureFilled_ = false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) {
        std::fprintf(stderr, "SDL texture: %s\n", SDL_GetError());
        textureWidth_ = textureHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    textureWidth_ = width;
    textureHeight_ = height;
    return true;
}

void SdlPlatform::CloseDisplay() {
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
    presented_.Invalidate();
    repaintDue_ = false;
    fittedBorderTop_ = fittedBorderLeft_ = -1;
}

bool SdlPlatform::DisplayLost() {
    if (window_ == nullptr || displayServerGone_) return true;
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlPlatform::Present(const uint16_t* pixels, int width, int height, int pitchPixels) {
    if (displayServerGone_ || renderer_ == nullptr || pixels == nullptr || pitchPixels < width) return;
    if (!MakeTexture(width, height)) return;
    const std::vector<TRect>& changed = presented_.Take(pixels, width, height, pitchPixels);
    if (changed.empty() && !repaintDue_) {
        WaitForNextRefresh();
        return;
    }
    const int pitchBytes = pitchPixels * static_cast<int>(sizeof(uint16_t));
    for (const TRect& rect : changed) {
        const SDL_Rect area{rect.Left, rect.Top, rect.Width(), rect.Height()};
        SDL_UpdateTexture(texture_, &area, pixels + static_cast<size_t>(rect.Top) * pitchPixels + rect.Left,
                          pitchBytes);
    }
    textureFilled_ = true;
    ShowTexture();
}

void SdlPlatform::PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) {
    if (displayServerGone_) return;
    if (renderer_ == nullptr || texture_ == nullptr || !textureFilled_ || !presented_.Holds(width, height)) {
        Present(pixels, width, height, pitchPixels);
        return;
    }
    if (repaintDue_) {
        ShowTexture();
        return;
    }
    WaitForNextRefresh();
}

void SdlPlatform::PassFrame() {
    // An inactive window keeps its last picture; one the desktop exposed
    // meanwhile gets it back from the texture.
    if (repaintDue_ && texture_ != nullptr && textureFilled_ && !displayServerGone_) {
        ShowTexture();
        return;
    }
    WaitForNextRefresh();
}

void SdlPlatform::Repaint() {
    if (repaintDue_ && texture_ != nullptr && textureFilled_) ShowTexture();
}

void SdlPlatform::ShowTexture() {
    // No more pictures than the display shows: where the present does not
    // wait for the vertical blank (a virtual or software display), frames
    // that come faster (a pass for each pointer move) wait for the display's
    // pace here. A little short of a whole period, so that a present that
    // does wait is never pushed past its blank.
    const auto earliest = lastRefresh_ + refreshPeriod_ - std::chrono::milliseconds(2);
    if (std::chrono::steady_clock::now() < earliest) std::this_thread::sleep_until(earliest);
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
    case SDL_WINDOWEVENT_SIZE_CHANGED:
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
