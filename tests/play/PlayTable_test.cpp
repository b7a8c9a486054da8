// The play table: sprites are listed by kind as they are made and leave
// every list as they go; a group is every piece joined through others.
#include "play/PlayTable.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "core/InputState.h"
#include "core/PlayState.h"
#include "core/PuzzleState.h"
#include "play/PlaySprites.h"

namespace velmar {
namespace {

// Holds every state a PlayContext refers to. The context is declared last, so each member it binds
// to is already constructed when it is made.
struct Board {
    InputState input;
    PuzzleState puzzle;
    PlayState play;
    PlayTable table;  // outlives the engine: its sprites leave it as they go
    TSpriteEngine engine;
    PlayContext context{input, puzzle, play, table};

    // Each piece is allocated with new on the engine. Its row and column are set after
    // construction, yet PieceAt still finds it by them.
    PieceSprite* Piece(int row, int column) {
        auto* p = new PieceSprite(&engine, context);
        p->Row = row;
        p->Column = column;
        return p;
    }
    // The pairs keep the order of the pieces given, so comparisons check group order as well as
    // membership.
    std::vector<std::pair<int, int>> Cells(const std::vector<PieceSprite*>& pieces) const {
        std::vector<std::pair<int, int>> out;
        for (const PieceSprite* p : pieces) out.emplace_back(p->Row, p->Column);
        return out;
    }
};

TEST(PlayTable, SpritesAreListedByKindAndLeaveEveryListAsTheyGo) {
    Board b;
    auto* preview = new PlayImageSprite(&b.engine, b.context);
    b.table.SetPreview(*preview);
    auto* probe = new PointerSprite(&b.engine, b.context);
    PieceSprite* first = b.Piece(1, 1);
    PieceSprite* carried = b.Piece(1, 2);
    PieceSprite* last = b.Piece(2, 1);
    auto* picture = new PlayImageSprite(&b.engine, b.context);
    b.table.SetFinishedPicture(*picture);
    auto* sparkle = new Sparkle(&b.engine, b.table);

    // Pieces are found by their row and column; an empty cell such as (3, 3) gives nullptr.
    EXPECT_EQ(b.table.Probe(), probe);
    EXPECT_EQ(b.table.PieceAt(1, 2), carried);
    EXPECT_EQ(b.table.PieceAt(3, 3), nullptr);
    EXPECT_EQ(b.table.ImageSprites(), (std::vector<PlayImageSprite*>{preview, first, carried, last, picture}))
        << "in the order they were made, which breaks ties between equal Z";
    EXPECT_EQ(b.table.Sparkles(), std::vector<Sparkle*>{sparkle});

    // A carried piece that goes takes the carry with it.
    b.table.SetTarget(carried);
    // The hold is set by hand so the test can see the table clear it when the target goes.
    b.input.HoldingPiece = true;
    carried->MarkFree();
    EXPECT_EQ(b.table.Pieces().size(), 3u) << "a piece marked to go stays listed until it is gone";
    // Freeing the marked sprite removes it from the piece list and clears both the target and
    // HoldingPiece.
    b.engine.FreeMarked();
    EXPECT_EQ(b.table.Pieces(), (std::vector<PieceSprite*>{first, last}));
    EXPECT_EQ(b.table.Target(), nullptr);
    EXPECT_FALSE(b.input.HoldingPiece);

    // Freeing every child empties each list and each single slot: preview, probe and finished
    // picture.
    b.engine.FreeChildren();
    EXPECT_TRUE(b.table.Pieces().empty());
    EXPECT_TRUE(b.table.Sparkles().empty());
    EXPECT_EQ(b.table.Preview(), nullptr);
    EXPECT_EQ(b.table.Probe(), nullptr);
    EXPECT_EQ(b.table.FinishedPicture(), nullptr);
}

TEST(PlayTable, AGroupIsEveryPieceJoinedThroughOthersInCutOrder) {
    Board b;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) b.Piece(r, c);
    auto& flags = b.puzzle.JoinFlags;
    // (1,1)-(1,2) and (1,2)-(2,2); (3,3) alone; (2,1) joined to nothing but
    // lying beside the group.
    flags[1][1].JoinedRight = flags[1][2].JoinedLeft = 1;
    flags[1][2].JoinedBelow = flags[2][2].JoinedAbove = 1;
    const std::vector<std::pair<int, int>> group{{1, 1}, {1, 2}, {2, 2}};
    // Starting from (2, 2) or from (1, 1) gives the same three cells in row-then-column order. (2,
    // 1) is left out even though it lies beside the group, since only join flags link pieces.
    EXPECT_EQ(b.Cells(b.table.GroupOf(*b.table.PieceAt(2, 2), b.puzzle)), group);
    EXPECT_EQ(b.Cells(b.table.GroupOf(*b.table.PieceAt(1, 1), b.puzzle)), group);
    // A piece with no joins forms a group of itself alone.
    EXPECT_EQ(b.Cells(b.table.GroupOf(*b.table.PieceAt(3, 3), b.puzzle)), (std::vector<std::pair<int, int>>{{3, 3}}));
}

}  // namespace
}  // namespace velmar
