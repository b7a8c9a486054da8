// The backdrop every menu screen shares: the tiled background with twenty
// pieces drifting over it. It is built once and lives for the whole run.
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/MenuScreens.h"
#include "play/PlaySprites.h"
#include "ui/GameContext.h"

namespace velmar {

void PrepareMenuBackdrop(GameContext& form) {
    // Every menu screen's Enter calls this; after the first call it returns at once.
    if (form.menu.MenuBackdropBuilt) return;
    form.menu.MenuBackdropBuilt = true;
    auto& engine = form.menuEngine->Engine();
    auto& images = form.artImages->Items();
    auto& random = form.random;

    auto* background = new TBackgroundSprite(&engine);
    background->SetMapSize(1, 1);
    background->Picture = &images.Find("background");
    background->Wrap = true;
    // Z -2 keeps the background beneath the pieces at -1.
    background->SetZ(-2);

    // Four rows of five columns give the twenty pieces. Each is placed in its own 160 by 150 cell,
    // offset half a cell up and left.
    for (int r = 0; r <= 3; ++r) {
        for (int c = 0; c <= 4; ++c) {
            auto* piece = new MenuPieceSprite(&engine);
            const int variant = random.Random(3);
            piece->Picture = &images.Find("piece0" + std::to_string(variant + 1));
            piece->X = random.Random(160) + 160 * c - 80;
            piece->Y = random.Random(150) + 150 * r - 75;
            piece->Heading = random.Random(256);
            // Speed drops with the variant: piece01 gets 9 plus Random(10), piece03 gets 3 plus
            // Random(10).
            piece->Speed = random.Random(10) - 3 * variant + 9;
            piece->Width = piece->Picture->Width();
            piece->Height = piece->Picture->Height();
            piece->SetZ(-1);
            piece->FrameCount = 23;
            piece->FrameLoop = true;
            piece->FrameSpeed = 0.01;
            // A random starting frame out of 23 keeps the pieces from animating in step.
            piece->FramePos = random.Random(23);
        }
    }
}

}  // namespace velmar
