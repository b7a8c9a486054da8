// What every screen works with: the one game state and the services that
// act on it, plus the few requests a screen makes of the shell that runs it.
// The shell (src/app) implements the requests; the screens below it never
// see the shell itself.
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameState.h"
#include "core/Screen.h"
#include "display/DXTimer.h"
#include "ui/BackgroundWriter.h"
#include "ui/PictureWorker.h"

namespace velmar {

class Platform;
class TDXDraw;
class TDXImageList;
class TDXSpriteEngine;
class TDXWaveList;
class TDXSound;
class TMediaPlayer;
class TVolumeControl;

class GameContext;

// One frame of a screen, lagCount milliseconds after the last.
using FrameFn = void (*)(GameContext& form, int32_t lagCount);
// A screen's own preparation when the game switches to it: it resets the
// screen's values and returns the frame to run from now on, or null when it
// has sent the game on to another screen instead.
using EnterFn = FrameFn (*)(GameContext& form);

class GameContext : public GameState {
public:
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The one operation through which every screen change goes: the screen's
    // own values are reset and its frame is installed.
    virtual void SetScreen(Screen screen) = 0;
    // Writes the configuration, stops the music and leaves full screen.
    virtual void LeaveProgram() = 0;

    Platform& platform;

    // Services.
    std::unique_ptr<TDXDraw> display;             // the 800x600 drawing surface and its page flip
    TDXTimer frameTimer;                          // paces the frames
    std::unique_ptr<TDXSpriteEngine> menuEngine;  // the menus' drifting backdrop
    std::unique_ptr<TDXSpriteEngine> playEngine;  // the play screen's pieces and effects
    std::unique_ptr<TDXImageList> artImages;      // the artwork archive
    std::unique_ptr<TDXImageList> pieceImages;    // the puzzle's pictures and pieces
    std::unique_ptr<TDXSound> soundOutput;        // the sound-effect device
    std::unique_ptr<TDXWaveList> soundList;       // the named effects of the sound archive
    std::unique_ptr<TMediaPlayer> musicPlayer;
    std::unique_ptr<TVolumeControl> volumeControl;
    // Writes the settings and the game in progress away from the frames.
    std::unique_ptr<BackgroundWriter> writer;
    // Makes the thumbnails of large photographs; started by the first page
    // that needs it.
    std::unique_ptr<PictureWorker> thumbnailer;
    // Copies the pictures given to the game into the player's pictures;
    // started by the first one.
    std::unique_ptr<CopyWorker> pictureCopier;

protected:
    explicit GameContext(Platform& platform);
    virtual ~GameContext();
};

}  // namespace velmar
