// The play screen's parts of the mouse handlers.
#include "play/PlayInput.h"

#include "display/Sprite.h"
#include "play/PlayScreen.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"

namespace velmar {

void PlayPointerMoved(GameContext& form) {
    if (PlayImageSprite* preview = PreviewSprite(form)) ShowThumbnail(*preview);
}

void PlayLeftClick(GameContext& form) {
    auto& input = form.input;
    if (!input.HoldingPiece) {
        // The hovered sprite in front; among equal Z the one created first.
        input.TargetSprite = nullptr;
        int32_t best = -2;
        TSpriteEngine& engine = form.playEngine->Engine();
        for (int i = 0; i < engine.ChildCount(); ++i) {
            auto* sprite = dynamic_cast<PlayImageSprite*>(engine.Child(i));
            if (sprite && sprite->HoverTicks > 0 && sprite->Z() > best) {
                input.TargetSprite = sprite;
                best = sprite->Z();
            }
        }
    }
    PlayImageSprite* target = input.TargetSprite;
    if (!target) return;
    auto* piece = dynamic_cast<PieceSprite*>(target);
    switch (input.CurrentTool) {
    case Tool::PickUp:
        target->ToggleHeld();
        input.HoldingPiece = !input.HoldingPiece;
        PlaySound(form, input.HoldingPiece ? "pickup" : "drop");
        break;
    case Tool::Hint:
        if (piece) ShowNeighbour(*piece);
        break;
    case Tool::TurnLeft:
        if (piece) piece->Rotate(QuarterTurn::Left);
        break;
    case Tool::TurnRight:
        if (piece) piece->Rotate(QuarterTurn::Right);
        break;
    }
}

}  // namespace velmar
