// The game's own sprites: pieces that can be carried, snap and join; the
// pointer probe that tells sprites they are hovered; the preview; sparkles
// over a finished picture; and the pieces drifting behind the menus.
#pragma once

#include <cstdint>
#include <vector>

#include "display/Sprite.h"
#include "puzzle/BitmapRotation.h"

namespace velmar {

struct InputState;
struct PuzzleState;
struct PlayState;
class PlayTable;

// What the play sprites read and write besides themselves: the pointer, the
// puzzle's grid and joins, the frame's snap and the table of the other
// sprites and the puzzle's pictures.
struct PlayContext {
    InputState& input;
    PuzzleState& puzzle;
    PlayState& play;
    PlayTable& table;
};

// An image sprite the mouse can carry and that knows when it is under the
// pointer. The preview and every piece are one.
class PlayImageSprite : public TImageSprite {
public:
    PlayImageSprite(TSprite* parent, const PlayContext& context) : TImageSprite(parent), context_(context) {}
    // A sprite that goes (the pieces at a finish, a rebuild) leaves the
    // table, and a carried or targeted one takes the carry with it: nothing
    // may point at it afterwards.
    ~PlayImageSprite() override;

    void Advance(int32_t elapsed) override;
    // Picks the sprite up or puts it down where it is.
    virtual void ToggleHeld();
    // The pointer probe touched the sprite in this frame.
    virtual void MarkHovered() { HoverTicks = 2; }

    bool Held = false;
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    int32_t HoverTicks = 0;
    bool ShowingFull = false;

    const PlayContext& Context() const { return context_; }

protected:
    PlayContext context_;
};

// A puzzle piece: its cell in the solved picture, its turns, the hint flash.
// It enters the table's pieces as it is made.
class PieceSprite : public PlayImageSprite {
public:
    PieceSprite(TSprite* parent, const PlayContext& context);

    void Advance(int32_t elapsed) override;
    // Picks up or puts down the whole joined group; a piece put down joins
    // the neighbours it lies exactly beside.
    void ToggleHeld() override;
    // A quarter turn of the image; the piece comes to the front.
    void Rotate(QuarterTurn turn);
    // A carried piece's move in one move pass of a frame: to the pointer,
    // looking for a snap in the first pass, shifted by the frame's snap.
    void FollowPointer(bool firstPass);

    uint8_t Rotation = 0;
    bool Visiting = false;
    int32_t Row = 0;
    int32_t Column = 0;
    bool Blinking = false;
    int32_t BlinkMs = 0;

private:
    void SearchSnap();
    void GroupWalk();
    void JoinNeighbours();
};

// The play screen's pointer probe: marks every image sprite under the pointer.
class PointerSprite : public TImageSprite {
public:
    PointerSprite(TSprite* parent, const PlayContext& context);
    ~PointerSprite() override;
    void Advance(int32_t elapsed) override;
    void HandleHit(TSprite* other, bool& stop) override;
    // The image sprites under the pointer now, found as a frame would mark
    // them but marking none: the probe is put where the pointer is.
    std::vector<PlayImageSprite*> SpritesUnderPointer();

private:
    PlayContext context_;
    std::vector<PlayImageSprite*>* found_ = nullptr;  // while SpritesUnderPointer asks
};

// A sparkle over the finished picture; it removes itself after frame 18.
// It is in the table's sparkles while it lives.
class Sparkle : public TImageSprite {
public:
    Sparkle(TSprite* parent, PlayTable& table);
    ~Sparkle() override;
    void Advance(int32_t elapsed) override;

private:
    PlayTable& table_;
};

// A piece drifting across the menu screens, turning back at the edges.
class MenuPieceSprite : public TImageSprite {
public:
    // heading: 256ths of a full turn (0 right, 64 up); speed: pixels per second.
    explicit MenuPieceSprite(TSprite* parent, int32_t heading = 0, int32_t speed = 0)
        : TImageSprite(parent), Heading(heading), Speed(speed) {}
    void Advance(int32_t elapsed) override;

    int32_t Heading;
    int32_t Speed;
};

// The hint: flashes the piece that belongs beside the side of this piece's
// image under the pointer.
void ShowNeighbour(PieceSprite& piece);
// One second of flashing; a piece already flashing goes on as it is.
void StartBlink(PieceSprite& piece);
// The preview sprite's two views: the whole picture, or the thumbnail.
void ShowFullPicture(PlayImageSprite& preview);
void ShowThumbnail(PlayImageSprite& preview);

}  // namespace velmar
