// A game on the play screen: small archives with every image the play screen
// draws, a JPEG picture written by the test, and a puzzle built from it.
#pragma once

#include <string>
#include <vector>

#include "support/TestGame.h"

namespace velmar {
class PieceSprite;
}

namespace velmar::testing {

// A width x height JPEG with smooth colour bands, so every piece differs.
std::vector<uint8_t> MakeTestJpeg(int width, int height);
void WriteTestJpeg(const std::string& path, int width, int height);

// The image and sound names the play screen uses.
std::vector<std::string> PlayImageNames();
std::vector<std::string> PlaySoundNames();

struct PlayGameOptions {
    int gridSizeCode = 1;
    bool rotatePieces = false;
    uint32_t seed = 1234;
    int pictureWidth = 480;
    int pictureHeight = 360;
    int renderScale = 1;  // the display's, set before the build
};

// Archives and the picture written into a temporary folder; the game started
// and switched to the play screen, which builds the puzzle.
struct PlayGame {
    explicit PlayGame(const PlayGameOptions& options = {});
    TempDir dir;
    std::string picturePath;
    std::unique_ptr<TestGame> game;
    TMainForm& Form() { return *game->form; }
    std::vector<PieceSprite*> Pieces();
    PieceSprite* PieceAt(int row, int column);
};

}  // namespace velmar::testing
