// The full-screen drawing component `display`: the display mode, the back
// buffer, the page flip, and the notifications that keep
// the image lists and sprite engines in step with the display's life.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "display/Surface.h"
#include "platform/Platform.h"

namespace velmar {

class SharpFrame;

// The display options the game sets: full screen or a window.
enum TDXDrawOption {
    doFullScreen,
};

class TDXDrawOptions {
public:
    constexpr TDXDrawOptions() = default;
    constexpr TDXDrawOptions(std::initializer_list<TDXDrawOption> options) {
        for (auto o : options) bits_ |= Bit(o);
    }
    constexpr bool Contains(TDXDrawOption o) const { return (bits_ & Bit(o)) != 0; }
    constexpr void Include(TDXDrawOption o) { bits_ |= Bit(o); }
    constexpr void Exclude(TDXDrawOption o) { bits_ &= static_cast<uint16_t>(~Bit(o)); }
    constexpr uint16_t Bits() const { return bits_; }
    constexpr bool operator==(const TDXDrawOptions&) const = default;

private:
    static constexpr uint16_t Bit(TDXDrawOption o) { return static_cast<uint16_t>(1u << o); }
    uint16_t bits_ = 0;
};

// The events told to registered listeners, numbered as they always were.
enum TDXDrawNotifyType {
    dxntDestroying = 0,
    dxntInitializing = 1,
    dxntInitialize = 2,
    dxntInitializeSurface = 3,
    dxntFinalize = 4,
    dxntFinalizeSurface = 5,
    dxntRestore = 6,
    dxntSetSurfaceSize = 7,
};

using TDXDrawNotifyEvent = std::function<void(TDXDraw& sender, TDXDrawNotifyType type)>;

class TDXDraw {
public:
    explicit TDXDraw(Platform& platform);
    TDXDraw(const TDXDraw&) = delete;
    TDXDraw& operator=(const TDXDraw&) = delete;
    ~TDXDraw();  // tells listeners dxntDestroying, then finalises

    // Requested options; NowOptions are those in effect since Initialize.
    TDXDrawOptions Options;
    TDXDrawOptions NowOptions() const { return nowOptions_; }

    // The sharp look's multiple of the board (2..MaxRenderScale), or 1 for
    // the classic look. Fixed for the run before the images are made, so
    // that their twins are made at it; out-of-range values are clamped.
    int RenderScale() const { return renderScale_; }
    void SetRenderScale(int scale) { renderScale_ = scale < 1 ? 1 : scale > MaxRenderScale ? MaxRenderScale : scale; }

    int DisplayWidth() const { return 800; }
    int DisplayHeight() const { return 600; }
    int DisplayBitCount() const { return 16; }
    int SurfaceWidth() const { return 800; }
    int SurfaceHeight() const { return 600; }

    std::function<void()> OnInitialize;
    std::function<void()> OnFinalize;

    void Initialize();
    void Finalize();
    void Restore();
    bool CanDraw();
    void Flip();

    bool Initialized() const { return initialized_; }
    bool Busy() const { return busy_; }
    TDirectDrawSurface* Surface() { return surface_.get(); }  // the back buffer
    // The back buffer's frame drawn at the render scale (null in the classic
    // look or before Initialize); it is what Flip shows then.
    const SharpFrame* Sharp() const { return sharp_.get(); }

    // A listener is known by its key (usually the listening object).
    void RegisterNotifyEvent(const void* key, TDXDrawNotifyEvent handler);
    void UnRegisterNotifyEvent(const void* key);

    Platform& GetPlatform() { return platform_; }

    // Every frame drawn exactly as the one before is drawn in full all the
    // same and compared; WronglyUnchanged counts those that differed (for
    // the driver's screen check).
    void SetCheckUnchangedFrames(bool check) { checkUnchangedFrames_ = check; }
    int64_t WronglyUnchangedFrames() const { return wronglyUnchanged_; }
    // The last Flip's frame was drawn exactly as the one before it: the frame
    // loop may rest while the screens have nothing due.
    bool LastFrameRepeated() const { return lastFrameRepeated_; }

    // A new stamp for a surface's contents: each change of a surface gets one
    // never given before (surfaces may be made on worker threads).
    uint64_t NewSurfaceStamp() { return ++surfaceStamps_; }
    // Fonts are opened once per (name, size, bold); null when the platform
    // has no such font.
    Font* GetFont(const std::string& name, int points, bool bold);
    // The same face and style as a font GetFont gave, at scale times its
    // points; null for a font it did not give.
    Font* ScaledFont(const Font* font, int scale);

private:
    void Notify(TDXDrawNotifyType type);
    void ReleaseSurfaces();

    Platform& platform_;
    TDXDrawOptions nowOptions_;
    bool initialized_ = false;
    bool busy_ = false;
    bool lost_ = false;
    bool checkUnchangedFrames_ = false;
    int renderScale_ = 1;
    int64_t wronglyUnchanged_ = 0;
    bool lastFrameRepeated_ = false;
    bool screenShowsBackBuffer_ = false;  // the last frame reached the screen
    std::atomic<uint64_t> surfaceStamps_{0};
    std::unique_ptr<TDirectDrawSurface> surface_;
    std::unique_ptr<SharpFrame> sharp_;
    std::vector<std::pair<const void*, TDXDrawNotifyEvent>> listeners_;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<Font>> fonts_;
};

}  // namespace velmar
