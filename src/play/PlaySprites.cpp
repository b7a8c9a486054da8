/*
 * Runs the play sprites each frame. A carried sprite follows the pointer by its grab offset. The
 * pointer probe marks the image sprites it touches, or collects them on request. Sparkles free
 * themselves after their last frame, menu pieces bend their heading at the margins, and the
 * preview switches between thumbnail and full picture. The probe and sparkles enter the PlayTable
 * as they are made, and every destructor here calls Forget, so the table keeps no pointer to a
 * gone sprite. Raising a sprite to the front uses the puzzle's shared TopZ counter.
 */
#include "play/PlaySprites.h"

#include <cmath>

#include "core/Directions.h"
#include "core/InputState.h"
#include "core/PlayState.h"
#include "core/PuzzleState.h"
#include "display/ImageList.h"
#include "play/PlayTable.h"

namespace velmar {

PlayImageSprite::~PlayImageSprite() {
    // This test must come before Forget, which clears the table's target; otherwise the carry flag
    // would stay set with nothing carried.
    if (context_.table.Target() == this) context_.input.HoldingPiece = false;
    context_.table.Forget(this);
}

void PlayImageSprite::Advance(int32_t elapsed) {
    TImageSprite::Advance(elapsed);
    // MarkHovered sets 2 and each Advance takes one, so the mark fades two frames after the probe
    // last touched the sprite.
    if (HoverTicks > 0) --HoverTicks;
    PixelHit = true;
    if (Held) {
        // The grab offset keeps the picked point under the pointer: picked at mouse 150 with X 100
        // gives GrabX 50, so a mouse at 210 puts X at 160.
        X = context_.input.MouseX - GrabX;
        Y = context_.input.MouseY - GrabY;
    }
}

void PlayImageSprite::ToggleHeld() {
    Held = !Held;
    GrabX = context_.input.MouseX - static_cast<int32_t>(std::trunc(X));
    GrabY = context_.input.MouseY - static_cast<int32_t>(std::trunc(Y));
    auto& topZ = context_.puzzle.TopZ;
    // Only a pick-up raises the sprite, and TopZ grows first so it lands above all others; a
    // sprite already at TopZ keeps its Z.
    if (Held && Z() < topZ) SetZ(++topZ);
}

PointerSprite::PointerSprite(TSprite* parent, const PlayContext& context) : TImageSprite(parent), context_(context) {
    context_.table.SetProbe(*this);
}

PointerSprite::~PointerSprite() { context_.table.Forget(this); }

void PointerSprite::Advance(int32_t elapsed) {
    TImageSprite::Advance(elapsed);
    X = context_.input.MouseX;
    Y = context_.input.MouseY;
    CheckHits();
}

void PointerSprite::HandleHit(TSprite* other, bool& stop) {
    if (auto* image = dynamic_cast<PlayImageSprite*>(other)) {
        if (found_)
            found_->push_back(image);
        else
            image->MarkHovered();
    }
    // Clearing stop keeps CheckHits going, so every overlapping sprite is marked, not only the
    // first.
    stop = false;
}

std::vector<PlayImageSprite*> PointerSprite::SpritesUnderPointer() {
    // The probe is moved here because a query between frames would otherwise test where the last
    // Advance left it.
    X = context_.input.MouseX;
    Y = context_.input.MouseY;
    std::vector<PlayImageSprite*> found;
    found_ = &found;
    CheckHits();
    // Resetting found_ lets later frames mark again and stops it pointing at the returned local.
    found_ = nullptr;
    return found;
}

Sparkle::Sparkle(TSprite* parent, PlayTable& table) : TImageSprite(parent), table_(table) { table_.AddSparkle(*this); }

Sparkle::~Sparkle() { table_.Forget(this); }

void Sparkle::Advance(int32_t elapsed) {
    TImageSprite::Advance(elapsed);
    if (FramePos > 18) MarkFree();
}

namespace {
// The drift's headings: filled once, at the first drift, and only read.
const Cos256Table& Directions() {
    static const Cos256Table table;
    return table;
}
}  // namespace

void MenuPieceSprite::Advance(int32_t elapsed) {
    TImageSprite::Advance(elapsed);
    const Cos256Table& directions = Directions();
    // Speed is in pixels per second and elapsed in milliseconds: heading 0, speed 200 and 16 ms
    // move X by 3.2. Y is subtracted because heading 64 is up while screen y grows downward.
    X += directions.Cos256(Heading) * (Speed / 1000.0) * elapsed;
    Y -= directions.Sin256(Heading) * (Speed / 1000.0) * elapsed;
    // Each test sees the heading the one before it left.
    if (X < -100) {
        // A sprite past the left margin heading left turns a quarter toward the right: 100 becomes
        // 36. Headings exactly 64, 128 or 192 are left as they are.
        if (Heading > 64 && Heading < 128) Heading -= 64;
        if (Heading > 128 && Heading < 192) Heading += 64;
    }
    if (X > 800) {
        if (Heading > 0 && Heading < 64) Heading += 64;
        if (Heading > 192 && Heading < 256) Heading -= 64;
    }
    if (Y < -100) {
        // A sprite above the top margin heading up-right turns down-right: 30 becomes 222.
        if (Heading > 0 && Heading < 64) Heading += 192;
        if (Heading > 64 && Heading < 128) Heading += 64;
    }
    if (Y > 600) {
        if (Heading > 128 && Heading < 192) Heading -= 64;
        if (Heading > 192 && Heading < 256) Heading -= 192;
    }
}

void ShowFullPicture(PlayImageSprite& preview) {
    // Returning early stops a repeated call from raising the preview again.
    if (preview.ShowingFull) return;
    const PlayContext& context = preview.Context();
    TPictureCollectionItem* framed = context.table.FramedImage();
    // Before a build there is no framed picture, and the preview stays as it is.
    if (!framed) return;
    auto& full = *framed;
    preview.Picture = &full;
    full.SetTransparent(false);
    preview.Width = full.Width();
    preview.Height = full.Height();
    auto& topZ = context.puzzle.TopZ;
    // The full picture is raised above the pieces. ShowThumbnail leaves Z where it is.
    if (preview.Z() < topZ) preview.SetZ(++topZ);
    preview.ShowingFull = true;
}

void ShowThumbnail(PlayImageSprite& preview) {
    if (!preview.ShowingFull) return;
    TPictureCollectionItem* previewImage = preview.Context().table.PreviewImage();
    if (!previewImage) return;
    auto& thumbnail = *previewImage;
    preview.Picture = &thumbnail;
    preview.Width = thumbnail.Width();
    preview.Height = thumbnail.Height();
    preview.ShowingFull = false;
}

}  // namespace velmar
