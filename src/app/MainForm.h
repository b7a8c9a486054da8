// The main window: it owns every component of the game and the program-wide
// values the screens share. Nothing else in the game holds mutable state, so
// a test builds a fresh game by building a fresh form.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AudioState.h"
#include "app/InputState.h"
#include "app/Random.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "display/DXTimer.h"
#include "platform/Platform.h"
#include "menus/KeepingState.h"
#include "menus/MenuState.h"
#include "menus/RecordsState.h"
#include "play/PlayState.h"
#include "puzzle/PuzzleState.h"

namespace velmar {

class Platform;

class TDXDraw;
class TDXImageList;
class TDXSpriteEngine;
class TDXWaveList;
class TDXSound;
class TMediaPlayer;
class TVolumeControl;
class BackgroundWriter;

struct FormOptions {
    // Brace-initialised as {appDir, seed, fullScreen[, paths, startPictures]}.
    FormOptions(std::string appDirIn = "", std::optional<uint32_t> seedIn = std::nullopt, bool fullScreenIn = true,
                std::optional<GamePaths> pathsIn = std::nullopt, std::vector<std::string> startPicturesIn = {})
        : appDir(std::move(appDirIn)),
          seed(seedIn),
          fullScreen(fullScreenIn),
          paths(std::move(pathsIn)),
          startPictures(std::move(startPicturesIn)) {}
    std::string appDir;                 // a portable game folder, with or without a trailing '/'
    std::optional<uint32_t> seed;       // fixes the random generator (replays, tests)
    bool fullScreen = true;
    std::optional<GamePaths> paths;     // when given, stands for appDir
    std::vector<std::string> startPictures;  // the first is chosen on the new-game screen, shown at once
};

class TMainForm {
public:
    // Start-up steps 1-7: volumes, configuration, the window and its display.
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
    // Loops RunOnce until the window is closed.
    void Run();
    bool Closed() const { return shell.Closed; }
    // The message of the error that ended the run, if one did.
    const std::string& FatalError() const { return fatalError_; }

    // Step 9 of the start-up order: the volumes found at start are put back.
    void RestoreStartVolumes();

    void SetScreen(uint8_t n);
    void LeaveProgram();
    void AppException(const std::exception& error);

    // Event handlers of the window.
    void DXTimerTimer(int32_t lagCount);
    void DXTimerActivate();
    void DXTimerDeactivate();
    void DXDrawInitialize();
    void DXDrawFinalize();
    void DispatchEvent(const PlatformEvent& event);

    Platform& platform;

    // Components.
    std::unique_ptr<TDXDraw> dxdraw;
    TDXTimer DXTimer;
    std::unique_ptr<TDXSpriteEngine> DXMenuEngine;
    std::unique_ptr<TDXSpriteEngine> DXSpriteEngine;
    std::unique_ptr<TDXImageList> imglist;
    std::unique_ptr<TDXImageList> imgpiese;
    std::unique_ptr<TDXSound> dxsound1;
    std::unique_ptr<TDXWaveList> DXWaveList1;
    std::unique_ptr<TMediaPlayer> mediap;
    std::unique_ptr<TVolumeControl> VolumeControl;
    // Writes the settings and the game in progress away from the frames.
    std::unique_ptr<BackgroundWriter> writer;
    GameRandom random;

    // Program-wide values, grouped by the subsystem that drives them.
    ShellState shell;
    InputState input;
    Settings settings;
    AudioState audio;
    MenuState menu;
    RecordsState records;
    PlayState play;
    PuzzleState puzzle;
    KeepingState keeping;

private:
    void ApplyStartValues();
    std::optional<uint32_t> seed_;
    std::vector<std::string> startPictures_;
    std::string fatalError_;
    std::optional<PlatformEvent> deferredRelease_;
};

}  // namespace velmar
