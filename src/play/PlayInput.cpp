// The play screen's parts of the mouse handlers.
#include "play/PlayInput.h"

#include <algorithm>
#include <cstdlib>

#include "core/Screen.h"
#include "display/Sprite.h"
#include "play/PlayScreen.h"
#include "play/PlayTable.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

// The sprite a press acts on: of those under the pointer at the press, the
// one in front; among equal Z the one created first.
PlayImageSprite* SpriteToTarget(GameContext& form) {
    const PlayTable& table = Table(form);
    PointerSprite* probe = table.Probe();
    if (!probe) return nullptr;
    const std::vector<PlayImageSprite*> under = probe->SpritesUnderPointer();
    PlayImageSprite* target = nullptr;
    int32_t best = -2;
    for (PlayImageSprite* sprite : table.ImageSprites()) {
        if (sprite->Z() > best && std::find(under.begin(), under.end(), sprite) != under.end()) {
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
    const PlayTable& table = Table(form);
    form.play.SnapMoved = false;
    for (const bool firstPass : {true, false}) {
        // The preview and the finished picture follow the pointer alone; a
        // piece may snap.
        for (PlayImageSprite* sprite : {table.Preview(), table.FinishedPicture()}) {
            if (!sprite || !sprite->Held) continue;
            sprite->X = form.input.MouseX - sprite->GrabX;
            sprite->Y = form.input.MouseY - sprite->GrabY;
        }
        for (PieceSprite* piece : table.Pieces())
            if (piece->Held) piece->FollowPointer(firstPass);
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
    if (PlayImageSprite* preview = Table(form).Preview()) ShowThumbnail(*preview);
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
    PlayTable& table = Table(form);
    if (!input.HoldingPiece) table.SetTarget(SpriteToTarget(form));
    PlayImageSprite* target = table.Target();
    if (!target) return;
    PieceSprite* piece = nullptr;
    for (PieceSprite* p : table.Pieces())
        if (p == target) piece = p;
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
    PlayImageSprite* target = Table(form).Target();
    const bool drop = onBoard && input.PressPickedUp && input.Dragged && input.HoldingPiece && target && target->Held;
    input.PressPickedUp = false;
    input.Dragged = false;
    if (drop) PickUpOrPutDown(form, *target);
}

}  // namespace velmar
