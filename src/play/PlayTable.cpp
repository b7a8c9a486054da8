/*
 * Finds pieces by grid cell, gathers joined groups, lists the sprites a press may act on, and
 * drops a going sprite from every slot. Every lookup is a linear scan over pieces_ in cut order.
 */
#include "play/PlayTable.h"

#include <algorithm>

#include "core/PuzzleState.h"
#include "play/PlaySprites.h"
#include "ui/GameContext.h"

namespace velmar {

// Returns the first piece holding that cell, or null when no listed piece does, such as a cell off
// the grid.
PieceSprite* PlayTable::PieceAt(int row, int column) const {
    for (PieceSprite* piece : pieces_)
        if (piece->Row == row && piece->Column == column) return piece;
    return nullptr;
}

std::vector<PieceSprite*> PlayTable::GroupOf(const PieceSprite& piece, const PuzzleState& puzzle) const {
    // Indexing in like pieces_ makes the result come out in cut order, whatever order the walk
    // visits pieces in.
    std::vector<bool> in(pieces_.size(), false);
    std::vector<const PieceSprite*> open{&piece};
    // Maps a cell to its position in pieces_, or -1 when no piece holds it, so joins to missing
    // pieces are skipped.
    auto index = [this](int row, int column) -> std::ptrdiff_t {
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i]->Row == row && pieces_[i]->Column == column) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    // The start piece is marked so it is returned and never pushed again. A piece no longer listed
    // is still walked from but is left out of the result.
    if (const auto own = index(piece.Row, piece.Column); own >= 0) in[static_cast<size_t>(own)] = true;
    while (!open.empty()) {
        const PieceSprite& p = *open.back();
        open.pop_back();
        const JoinFlagSet& flags = puzzle.JoinFlags[p.Row][p.Column];
        const struct {
            bool joined;
            int row, column;
        } sides[] = {{flags.JoinedRight != 0, p.Row, p.Column + 1},
                     {flags.JoinedLeft != 0, p.Row, p.Column - 1},
                     {flags.JoinedAbove != 0, p.Row - 1, p.Column},
                     {flags.JoinedBelow != 0, p.Row + 1, p.Column}};
        for (const auto& side : sides) {
            if (!side.joined) continue;
            const auto i = index(side.row, side.column);
            // The in test ends walks over join cycles: in a fully joined 2x2 block, (1,1) reaches
            // (0,1), which was already marked from (0,0).
            if (i < 0 || in[static_cast<size_t>(i)]) continue;
            in[static_cast<size_t>(i)] = true;
            open.push_back(pieces_[static_cast<size_t>(i)]);
        }
    }
    std::vector<PieceSprite*> group;
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (in[i]) group.push_back(pieces_[i]);
    return group;
}

std::vector<PlayImageSprite*> PlayTable::ImageSprites() const {
    std::vector<PlayImageSprite*> out;
    // The two extra places are for the preview and the finished picture.
    out.reserve(pieces_.size() + 2);
    if (preview_) out.push_back(preview_);
    out.insert(out.end(), pieces_.begin(), pieces_.end());
    if (finishedPicture_) out.push_back(finishedPicture_);
    return out;
}

void PlayTable::SetImages(TPictureCollectionItem* framed, TPictureCollectionItem* preview) {
    framedImage_ = framed;
    previewImage_ = preview;
}

void PlayTable::Forget(const TSprite* sprite) {
    // Every list is searched, so callers need not say what kind of sprite goes, and an unlisted
    // sprite changes nothing.
    std::erase_if(pieces_, [sprite](const PieceSprite* p) { return static_cast<const TSprite*>(p) == sprite; });
    std::erase_if(sparkles_, [sprite](const Sparkle* s) { return static_cast<const TSprite*>(s) == sprite; });
    auto drop = [sprite](auto*& slot) {
        if (slot && static_cast<const TSprite*>(slot) == sprite) slot = nullptr;
    };
    drop(preview_);
    drop(probe_);
    drop(finishedPicture_);
    // Clearing the target means a gone sprite can no longer be pressed or carried.
    drop(target_);
}

// This relies on the context's play engine being a PlayEngine, since the static_cast is not
// checked.
PlayTable& Table(GameContext& form) { return static_cast<PlayEngine&>(*form.playEngine).Table(); }

const PlayTable& Table(const GameContext& form) { return static_cast<PlayEngine&>(*form.playEngine).Table(); }

}  // namespace velmar
