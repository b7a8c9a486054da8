// The scenes the performance figures are measured on: whole games on the
// headless platform, in a temporary folder with the real archives and fonts
// and photograph-like pictures made here (noise over gradients, so that a
// JPEG costs what a photograph costs to decode).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "platform/HeadlessPlatform.h"
#include "support/TestGame.h"

namespace velmar::perf {

// A width x height JPEG (quality 90) of smooth gradients and waves under
// fine random noise; seed varies the picture.
std::vector<uint8_t> MakePhotoJpeg(int width, int height, uint32_t seed, bool progressive = false);

// A game folder: the built game's archives and fonts, and Images/ holding
// `count` photographs of width x height.
struct GameFolder {
    GameFolder(int pictureWidth, int pictureHeight, int count);
    testing::TempDir dir;
    std::vector<std::string> pictures;
    std::string Path() const { return dir.Str(); }
};

// A started game in a folder.
struct RunningGame {
    explicit RunningGame(const std::string& dir, uint32_t seed = 1234);
    HeadlessPlatform platform;
    std::unique_ptr<TMainForm> form;
    void Frame(uint32_t ms = 16);
    void Push(const PlatformEvent& event) { platform.Push(event); }
};

// Builds an 8x8 puzzle of the folder's first picture and puts the game on
// the play screen.
void StartPuzzle(RunningGame& game, const std::string& picture, int gridSizeCode = 6);

// Joins pieces (1,1), (1,2), (2,1) and (2,2) into a group, picks it up with
// the pointer and places piece (1,3) where the carried group snaps to it.
// Each call of WobbleCarriedGroup moves the pointer a step on a small loop
// within snapping distance.
struct CarriedGroup {
    explicit CarriedGroup(RunningGame& game);
    void Wobble();
    RunningGame& game;
    int anchorX = 0;
    int anchorY = 0;
    int step = 0;
};

// Puts the game on the new-game screen and lets its buttons and first page
// of thumbnails settle.
void OpenNewGameScreen(RunningGame& game);

// Bytes the last frame wrote into the back buffer, plus the flip's copy of
// the whole buffer.
uint64_t FrameBytes(RunningGame& game);

// Peak resident memory (kB) of this process.
long PeakResidentKb();

}  // namespace velmar::perf
