// The frame timer. It owns no thread and no system timer: while enabled, the
// main loop calls Tick at each pass, and the lag it passes on is the time
// since the last frame fired, however long the loop rested in between.
#pragma once

#include <cstdint>
#include <functional>

namespace velmar {

class TDXTimer {
public:
    explicit TDXTimer(std::function<uint32_t()> clock) : clock_(std::move(clock)) {}

    bool Enabled() const { return enabled_; }
    // Enabling a disabled timer measures the next lag from now, so the time a
    // screen change takes never reaches a frame.
    void SetEnabled(bool enabled);

    // With ActiveOnly set, no frame fires while the application is inactive,
    // and the time it was inactive never reaches a frame.
    bool ActiveOnly = false;
    bool Paused() const { return ActiveOnly && !active_; }

    // One pass of idle processing; fires OnTimer with the lag (at least 1).
    void Tick();
    // The clock's reading at the last frame fired (or at enabling).
    uint32_t LastTickMs() const { return previous_; }

    // The application's focus changes.
    void AppActivate();
    void AppDeactivate();

    std::function<void(int32_t lagCount)> OnTimer;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

private:
    std::function<uint32_t()> clock_;
    bool enabled_ = false;
    uint32_t previous_ = 0;
    bool active_ = true;
};

}  // namespace velmar
