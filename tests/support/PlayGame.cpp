/*
 * Prepares play-screen tests. It writes archives with the menu and play images and a gradient JPEG
 * into a temporary folder, starts a TestGame there, copies the options into the form and switches
 * to the play screen, which builds the puzzle. Pieces and PieceAt then find the built pieces among
 * the play engine's sprites.
 */
#include "support/PlayGame.h"

#include <cstdio>

#include "core/Screen.h"
#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/Sprite.h"
#include "play/PlaySprites.h"
#include "support/JpegWriter.h"
#include "support/MenuTestGame.h"

namespace velmar::testing {

std::vector<uint8_t> MakeTestJpeg(int width, int height) {
    PictureData picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.At(x, y) = static_cast<uint32_t>(40 + (x * 180) / width) << 16 |
                               static_cast<uint32_t>(40 + (y * 180) / height) << 8 |
                               static_cast<uint32_t>(90 + ((x + y) % 64));
    return EncodeJpeg(picture, 90);
}

void WriteTestJpeg(const std::string& path, int width, int height) {
    WriteWholeFile(path, MakeTestJpeg(width, height));
}

std::vector<std::string> PlayImageNames() {
    // The menus are drawn too: leaving the play screen shows the main menu.
    std::vector<std::string> names = MenuImageNames();
    names.insert(names.end(), {"t1",
                               "t2",
                               "t3",
                               "t4",
                               "mousep",
                               "toolbar",
                               "thint",
                               "thintsel",
                               "thintjos",
                               "tmouse",
                               "tmousesel",
                               "tmousejos",
                               "trotateleft",
                               "trotateleftsel",
                               "trotateleftjos",
                               "trotateright",
                               "trotaterightsel",
                               "trotaterightjos",
                               "timage",
                               "timagesel",
                               "timagejos",
                               "tmenu",
                               "tmenusel",
                               "tmenujos",
                               "ttime",
                               "ttimec",
                               "welldone",
                               "pause",
                               "finished01",
                               "mousehint",
                               "mouseleft",
                               "mouseright"});
    return names;
}

std::vector<std::string> PlaySoundNames() { return {"vodivezaved", "pickup", "drop", "click", "click2", "applause01"}; }

PlayGame::PlayGame(const PlayGameOptions& options) {
    // The archives come first and then the picture, so both exist before TestGame starts the form
    // on the folder.
    WriteArchives(dir.Str(), PlayImageNames(), PlaySoundNames(), 16, 16);
    picturePath = dir.Str() + "picture.jpg";
    WriteTestJpeg(picturePath, options.pictureWidth, options.pictureHeight);
    game = std::make_unique<TestGame>(dir.Str(), options.seed);
    TMainForm& form = Form();
    form.settings.GridSizeCode = static_cast<uint8_t>(options.gridSizeCode);
    form.settings.RotatePieces = options.rotatePieces;
    // A single-entry list with index 0 makes the written picture the one the puzzle is built from.
    form.menu.PictureList = {picturePath};
    form.menu.PictureIndex = 0;
    form.display->SetRenderScale(options.renderScale);
    // This must stay last: switching to Play builds the puzzle, which reads the grid size,
    // rotation, picture and render scale set above.
    form.SetScreen(Screen::Play);
}

std::vector<PieceSprite*> PlayGame::Pieces() {
    std::vector<PieceSprite*> out;
    TSpriteEngine& engine = Form().playEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* p = dynamic_cast<PieceSprite*>(engine.Child(i))) out.push_back(p);
    return out;
}

PieceSprite* PlayGame::PieceAt(int row, int column) {
    // This is a linear scan of a fresh Pieces list. The first piece with that row and column wins,
    // and nullptr means there is none.
    for (PieceSprite* p : Pieces())
        if (p->Row == row && p->Column == column) return p;
    return nullptr;
}

}  // namespace velmar::testing
