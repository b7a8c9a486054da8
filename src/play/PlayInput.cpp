// The play screen's parts of the mouse handlers.
#include "play/PlayInput.h"

#include <algorithm>
#include <cstdlib>

#include "core/Screen.h"
#include "display/Sprite.h"
#include "play/PlayScreen.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

PointerSprite* FindPointerProbe(TSpriteEngine& engine) {
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* probe = dynamic_cast<PointerSprite*>(engine.Child(i))) return probe;
    return nullptr;
}

// The sprite a press acts on: of those under the pointer at the press, the
// one in front; among equal Z the one created first.
PlayImageSprite* SpriteToTarget(GameContext& form) {
    TSpriteEngine& engine = form.playEngine->Engine();
    PointerSprite* probe = FindPointerProbe(engine);
    if (!probe) return nullptr;
    const std::vector<PlayImageSprite*> under = probe->SpritesUnderPointer();
    PlayImageSprite* target = nullptr;
    int32_t best = -2;
    for (int i = 0; i < engine.ChildCount(); ++i) {
        auto* sprite = dynamic_cast<PlayImageSprite*>(engine.Child(i));
        if (sprite && sprite->Z() > best && std::find(under.begin(), under.end(), sprite) != under.end()) {
            target = sprite;
            best = sprite->Z();
        }
    }
    return target;
}

// The carried sprites are put where the next frame would show them for the
// pointer as it is now: its two move passes, for the carried ones only
// (nothing else moves in them), so a put-down lands under the pointer even
// when no frame ran since the pointer moved.
void CarryToPointer(GameContext& form) {
    TSpriteEngine& engine = form.playEngine->Engine();
    form.play.SnapMoved = false;
    for (const bool firstPass : {true, false}) {
        for (int i = 0; i < engine.ChildCount(); ++i) {
            auto* sprite = dynamic_cast<PlayImageSprite*>(engine.Child(i));
            if (!sprite || !sprite->Held) continue;
            if (auto* piece = dynamic_cast<PieceSprite*>(sprite)) {
                piece->FollowPointer(firstPass);
            } else {
                sprite->X = form.input.MouseX - sprite->GrabX;
                sprite->Y = form.input.MouseY - sprite->GrabY;
            }
        }
    }
}

void PickUpOrPutDown(GameContext& form, PlayImageSprite& target) {
    auto& input = form.input;
    if (input.HoldingPiece) CarryToPointer(form);
    target.ToggleHeld();
    input.HoldingPiece = !input.HoldingPiece;
    PlaySound(form, input.HoldingPiece ? "pickup" : "drop");
}

}  // namespace

void PlayPointerMoved(GameContext& form) {
    if (PlayImageSprite* preview = PreviewSprite(form)) ShowThumbnail(*preview);
}

void PlayPointerDragged(GameContext& form) {
    auto& input = form.input;
    if (!input.PressPickedUp || !input.LeftButtonDown) return;
    if (std::abs(input.MouseX - input.PressX) > DragSlop || std::abs(input.MouseY - input.PressY) > DragSlop)
        input.Dragged = true;
}

void PlayLeftClick(GameContext& form) {
    auto& input = form.input;
    input.PressPickedUp = false;
    input.Dragged = false;
    if (!input.HoldingPiece) input.TargetSprite = SpriteToTarget(form);
    PlayImageSprite* target = input.TargetSprite;
    if (!target) return;
    auto* piece = dynamic_cast<PieceSprite*>(target);
    switch (input.CurrentTool) {
    case Tool::PickUp:
        PickUpOrPutDown(form, *target);
        if (input.HoldingPiece) {
            input.PressPickedUp = true;
            input.PressX = input.MouseX;
            input.PressY = input.MouseY;
        }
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

void PlayLeftRelease(GameContext& form) {
    auto& input = form.input;
    // Only on the board the drag began on: a drag carried off the play
    // screen (Escape with the button held) is put down on its return.
    const bool onBoard = form.shell.CurrentScreen == Screen::Play && !form.play.PuzzleComplete;
    const bool drop = onBoard && input.PressPickedUp && input.Dragged && input.HoldingPiece && input.TargetSprite &&
                      input.TargetSprite->Held;
    input.PressPickedUp = false;
    input.Dragged = false;
    if (drop) PickUpOrPutDown(form, *input.TargetSprite);
}

}  // namespace velmar
