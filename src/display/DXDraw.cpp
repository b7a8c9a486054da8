#include "display/DXDraw.h"

#include "display/DisplayErrors.h"
#include "display/SharpFrame.h"

namespace velmar {

namespace {
// Keeps the busy flag up for the length of a scope, whatever leaves it.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

TDXDraw::TDXDraw(Platform& platform) : platform_(platform) {}

TDXDraw::~TDXDraw() {
    Notify(dxntDestroying);
    try {
        Finalize();
    } catch (...) {
        // A listener failing while the component goes away cannot be reported.
    }
}

void TDXDraw::Notify(TDXDrawNotifyType type) {
    // A listener may unregister itself (or another) while being told, so
    // every key is looked up again before its handler runs.
    std::vector<const void*> keys;
    keys.reserve(listeners_.size());
    for (auto& l : listeners_) keys.push_back(l.first);
    for (const void* key : keys) {
        for (auto& l : listeners_) {
            if (l.first == key) {
                TDXDrawNotifyEvent handler = l.second;
                handler(*this, type);
                break;
            }
        }
    }
}

void TDXDraw::RegisterNotifyEvent(const void* key, TDXDrawNotifyEvent handler) {
    for (auto& l : listeners_) {
        if (l.first == key) {
            l.second = std::move(handler);
            return;
        }
    }
    listeners_.emplace_back(key, std::move(handler));
}

void TDXDraw::UnRegisterNotifyEvent(const void* key) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->first == key) {
            listeners_.erase(it);
            return;
        }
    }
}

void TDXDraw::Initialize() {
    if (initialized_) Finalize();
    try {
        {
            BusyScope busy(busy_);
            Notify(dxntInitializing);
            nowOptions_ = Options;
            if (!platform_.OpenDisplay(DisplayWidth(), DisplayHeight(), Options.Contains(doFullScreen)))
                throw EDirectDrawError(FormatText("Display mode cannot be changed (%dx%d %dbit)", DisplayWidth(),
                                                  DisplayHeight(), DisplayBitCount()));
            surface_ = std::make_unique<TDirectDrawSurface>(this);
            surface_->SetSize(SurfaceWidth(), SurfaceHeight());
            surface_->KeepDrawingForFrame();
            if (renderScale_ > 1) sharp_ = std::make_unique<SharpFrame>(*this, *surface_, renderScale_);
            screenShowsBackBuffer_ = false;
            initialized_ = true;
            lost_ = false;
        }
        Notify(dxntSetSurfaceSize);
        Notify(dxntInitialize);
        if (OnInitialize) OnInitialize();
        Notify(dxntInitializeSurface);
    } catch (...) {
        if (initialized_) {
            Finalize();
        } else {
            ReleaseSurfaces();
        }
        throw;
    }
    Restore();
}

void TDXDraw::ReleaseSurfaces() {
    // The calls the back buffer still keeps are carried out as it goes, with
    // nobody left to watch them.
    sharp_.reset();
    surface_.reset();
}

void TDXDraw::Finalize() {
    if (!initialized_) return;
    BusyScope busy(busy_);
    // Whatever a listener does, the display is given back and the flag cleared.
    struct Closer {
        TDXDraw& d;
        ~Closer() {
            d.ReleaseSurfaces();
            d.platform_.CloseDisplay();
            d.initialized_ = false;
            d.lost_ = false;
        }
    } closer{*this};
    Notify(dxntFinalizeSurface);
    if (OnFinalize) OnFinalize();
    Notify(dxntFinalize);
}

void TDXDraw::Restore() {
    if (!initialized_ || busy_) return;
    BusyScope busy(busy_);
    Notify(dxntRestore);
}

bool TDXDraw::CanDraw() {
    if (!initialized_ || busy_ || !surface_) return false;
    if (platform_.DisplayLost()) {
        // The surfaces' contents are gone; everything is made again once the
        // display comes back.
        lost_ = true;
        return false;
    }
    if (lost_) {
        lost_ = false;
        screenShowsBackBuffer_ = false;
        Restore();
    }
    return initialized_ && surface_;
}

void TDXDraw::Flip() {
    // The frame's drawing is carried out (or found to be the last frame's
    // picture) whether or not it can be shown.
    if (sharp_) sharp_->SetCheck(checkUnchangedFrames_);
    const auto drawn = surface_ ? surface_->FinishFrame(checkUnchangedFrames_) : TDirectDrawSurface::FrameResult::Drawn;
    if (drawn == TDirectDrawSurface::FrameResult::Mistaken) ++wronglyUnchanged_;
    if (sharp_) wronglyUnchanged_ += sharp_->TakeMistakes();
    lastFrameRepeated_ = drawn == TDirectDrawSurface::FrameResult::Unchanged;
    if (!initialized_ || !CanDraw()) {
        screenShowsBackBuffer_ = false;
        return;
    }
    if (!platform_.WindowActive()) {
        platform_.PassFrame();
        screenShowsBackBuffer_ = false;
        return;
    }
    if (sharp_) {
        const SharpFrame& sharp = *sharp_;
        if (sharp.LastUnchanged() && screenShowsBackBuffer_) {
            platform_.PresentSharpUnchanged(sharp.Pixels(), sharp.Width(), sharp.Height(), sharp.PitchPixels());
        } else {
            platform_.PresentSharp(sharp.Pixels(), sharp.Width(), sharp.Height(), sharp.PitchPixels());
        }
        screenShowsBackBuffer_ = true;
        return;
    }
    const TDirectDrawSurface& frame = *surface_;
    if (drawn == TDirectDrawSurface::FrameResult::Unchanged && screenShowsBackBuffer_) {
        platform_.PresentUnchanged(frame.Pixels(), frame.Width(), frame.Height(), frame.PitchPixels());
    } else {
        platform_.Present(frame.Pixels(), frame.Width(), frame.Height(), frame.PitchPixels());
    }
    screenShowsBackBuffer_ = true;
}

Font* TDXDraw::ScaledFont(const Font* font, int scale) {
    if (font == nullptr) return nullptr;
    for (const auto& [key, opened] : fonts_) {
        if (opened.get() != font) continue;
        const auto& [name, points, bold] = key;
        return GetFont(name, points * scale, bold);
    }
    return nullptr;
}

Font* TDXDraw::GetFont(const std::string& name, int points, bool bold) {
    auto key = std::make_tuple(name, points, bold);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, platform_.OpenFont(name, points, bold)).first;
    return it->second.get();
}

}  // namespace velmar
