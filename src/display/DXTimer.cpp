#include "display/DXTimer.h"

namespace velmar {

void TDXTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) previous_ = clock_();
}

void TDXTimer::Tick() {
    if (!enabled_) return;
    const uint32_t now = clock_();
    if (Paused()) {
        // The time the application is inactive is dropped, as a frame that
        // cannot draw drops its own: it never reaches a frame.
        previous_ = now;
        return;
    }
    const uint32_t elapsed = now - previous_;  // wraps safely after 49 days
    int64_t lag = elapsed;
    previous_ = now;
    if (lag < 1) lag = 1;
    if (lag > INT32_MAX) lag = INT32_MAX;
    if (OnTimer) OnTimer(static_cast<int32_t>(lag));
}

void TDXTimer::AppActivate() {
    active_ = true;
    if (OnActivate) OnActivate();
}

void TDXTimer::AppDeactivate() {
    active_ = false;
    if (OnDeactivate) OnDeactivate();
}

}  // namespace velmar
