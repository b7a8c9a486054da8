// The main window: the shell that runs the game. It owns the services and
// the one game state (through GameContext), runs the frame loop and switches
// screens through its screen table. Nothing else in the game holds mutable
// state, so a test builds a fresh game by building a fresh form.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "ui/FrameDue.h"
#include "ui/GameContext.h"

namespace velmar {

struct FormOptions {
    // Brace-initialised as {appDir, seed, fullScreen[, paths, startPictures]}.
    FormOptions(std::string appDirIn = "", std::optional<uint32_t> seedIn = std::nullopt, bool fullScreenIn = true,
                std::optional<GamePaths> pathsIn = std::nullopt, std::vector<std::string> startPicturesIn = {})
        : appDir(std::move(appDirIn)),
          seed(seedIn),
          fullScreen(fullScreenIn),
          paths(std::move(pathsIn)),
          startPictures(std::move(startPicturesIn)) {}
    std::string appDir;            // a portable game folder, with or without a trailing '/'
    std::optional<uint32_t> seed;  // fixes the random generator (replays, tests)
    bool fullScreen = true;
    std::optional<GamePaths> paths;          // when given, stands for appDir
    std::vector<std::string> startPictures;  // the first is chosen on the new-game screen, shown at once
};

class TMainForm final : public GameContext {
public:
    // Starts the game in its order: the folders, the volumes found, the
    // configuration and settings, the window and its display.
    // Errors here are not the game's to show: they leave the constructor.
    TMainForm(Platform& platform, const FormOptions& options);
    ~TMainForm();
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Loads the archives and switches to the intro. An error here is shown by
    // AppException and ends the run (Closed() becomes true).
    void FormCreate();

    // Handles every pending platform event, then gives the frame timer one
    // tick. Any exception ends the run through AppException.
    void RunOnce();
    // The pass of a loop that an event woke from a rest (Resting): the frame
    // of the time up to the event runs first, then the events are handled;
    // the frame after them is the next pass's. So an event meets the game as
    // it would have had every frame run, and a timed effect it starts gets
    // all of its time.
    void Wake();
    // Loops RunOnce until the window is closed, resting between passes while
    // nothing is due or the game is paused.
    void Run();
    // After a pass: the clock reading (platform milliseconds) before which
    // another pass would only count time and draw the same picture, unless an
    // event comes. Empty when the next frame is due at once. A pass run later
    // than its frame would have been gives the same game as all the frames:
    // the time not run reaches the next frame as its lag.
    std::optional<uint32_t> RestUntilMs() const { return restUntil_; }
    // True when the loop, after the last pass, may wait for a moment or an
    // event (RestUntilMs), or for an event alone while the game is paused; an
    // event that ends the wait is handled by Wake.
    bool Resting();
    // No game time passes: the window is unfocused, minimised or without its
    // display.
    bool Paused();
    // Runs the frame of the time since the last frame, unless no time has
    // passed: what a pass ending a rest does before its events.
    void CatchUp();

    bool Closed() const { return shell.Closed; }
    // The message of the error that ended the run, if one did.
    const std::string& FatalError() const { return fatalError_; }

    // On leaving: the volumes found at start are put back.
    void RestoreStartVolumes();

    // Looks the screen up in the screen table and runs its preparation; a
    // number that belongs to no screen only records the number.
    void SetScreen(Screen screen) override;
    void LeaveProgram() override;
    // Runs the current screen's frame alone: no notice, no flip.
    void ScreenFrame(int32_t lagCount);
    void AppException(const std::exception& error);

    // Event handlers of the window.
    void DXTimerTimer(int32_t lagCount);
    void DXTimerActivate();
    void DXTimerDeactivate();
    void DXDrawInitialize();
    void DXDrawFinalize();
    void DispatchEvent(const PlatformEvent& event);

private:
    void ApplyStartValues();
    std::optional<uint32_t> NothingDueUntil() const;
    void Pass(bool woken);
    // Waits until untilMs (or, without it, for an event alone); true when an
    // event ended the wait.
    bool Rest(std::optional<uint32_t> untilMs);
    std::optional<uint32_t> seed_;
    std::vector<std::string> startPictures_;
    std::string fatalError_;
    std::optional<PlatformEvent> deferredRelease_;
    bool releaseAwaitsFrame_ = false;    // no frame has seen the deferred release's press yet
    FrameFn frame_ = nullptr;            // the current screen's frame
    NextDueFn nextDue_ = DueEveryFrame;  // and its answer to the loop
    // What the current screen answered after the last frame: at once when
    // that frame left it for another screen.
    FrameDue screenDue_ = FrameDue::EveryFrame();
    uint64_t screenChanges_ = 0;  // SetScreen calls so far
    // Passes in a row that handled no event: a frame after input settles the
    // pointer's hover marks, the one after it draws what stays.
    int passesWithoutInput_ = 0;
    bool frameFlipped_ = false;  // this pass's frame reached Flip
    std::optional<uint32_t> restUntil_;
    // Pictures a later start of the game handed over, waiting for a menu.
    std::vector<std::string> handedPictures_;
    static constexpr uint32_t kHandOverCheckMs = 200;
    uint32_t handOverCheckedMs_ = 0;
};

}  // namespace velmar
