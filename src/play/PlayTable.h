// The play screen's sprites by what they are. The play engine's child list
// is only the drawing order; what play reads and changes (the pieces, the
// preview, the pointer probe, the finished picture, the sparkles, the two
// pictures of the puzzle and the sprite a press acts on) it finds here, by
// name and by type.
#pragma once

#include <vector>

#include "display/Sprite.h"

namespace velmar {

class GameContext;
class PieceSprite;
class PlayImageSprite;
class PointerSprite;
class Sparkle;
class TPictureCollectionItem;
struct PuzzleState;

class PlayTable {
public:
    PlayTable() = default;
    PlayTable(const PlayTable&) = delete;
    PlayTable& operator=(const PlayTable&) = delete;

    // The pieces in the order they were cut, row by row. A piece marked to
    // go stays listed until it is gone.
    const std::vector<PieceSprite*>& Pieces() const { return pieces_; }
    PieceSprite* PieceAt(int row, int column) const;
    // The pieces joined to this one, directly or through others (itself
    // included), in the order they were cut.
    std::vector<PieceSprite*> GroupOf(const PieceSprite& piece, const PuzzleState& puzzle) const;

    PlayImageSprite* Preview() const { return preview_; }
    PointerSprite* Probe() const { return probe_; }
    PlayImageSprite* FinishedPicture() const { return finishedPicture_; }
    const std::vector<Sparkle*>& Sparkles() const { return sparkles_; }
    // Every sprite a press may act on, in the order they were made: the
    // preview, the pieces, the finished picture.
    std::vector<PlayImageSprite*> ImageSprites() const;

    // The puzzle's two pictures in the piece images: the whole picture in
    // its frame, and the preview's thumbnail. Null before a build.
    TPictureCollectionItem* FramedImage() const { return framedImage_; }
    TPictureCollectionItem* PreviewImage() const { return previewImage_; }
    void SetImages(TPictureCollectionItem* framed, TPictureCollectionItem* preview);

    // The sprite the last press acted on; it is the carried one while the
    // player holds something. Null when there is none.
    PlayImageSprite* Target() const { return target_; }
    void SetTarget(PlayImageSprite* sprite) { target_ = sprite; }

    // Each sprite is entered here as it is made (a piece by its
    // constructor) and leaves every list as it goes.
    void AddPiece(PieceSprite& piece) { pieces_.push_back(&piece); }
    void AddSparkle(Sparkle& sparkle) { sparkles_.push_back(&sparkle); }
    void SetPreview(PlayImageSprite& preview) { preview_ = &preview; }
    void SetProbe(PointerSprite& probe) { probe_ = &probe; }
    void SetFinishedPicture(PlayImageSprite& picture) { finishedPicture_ = &picture; }
    void Forget(const TSprite* sprite);

private:
    std::vector<PieceSprite*> pieces_;
    std::vector<Sparkle*> sparkles_;
    PlayImageSprite* preview_ = nullptr;
    PointerSprite* probe_ = nullptr;
    PlayImageSprite* finishedPicture_ = nullptr;
    PlayImageSprite* target_ = nullptr;
    TPictureCollectionItem* framedImage_ = nullptr;
    TPictureCollectionItem* previewImage_ = nullptr;
};

// The play screen's sprite engine: the engine that draws, and the table of
// what it holds. The shell makes the context's play engine one of these.
class PlayEngine final : public TDXSpriteEngine {
public:
    explicit PlayEngine(TDXDraw* display) : TDXSpriteEngine(display) {}
    // The sprites go while the table they leave is still there.
    ~PlayEngine() override { Engine().FreeChildren(); }

    PlayTable& Table() { return table_; }

private:
    PlayTable table_;
};

// The table of the context's play engine.
PlayTable& Table(GameContext& form);
const PlayTable& Table(const GameContext& form);

}  // namespace velmar
