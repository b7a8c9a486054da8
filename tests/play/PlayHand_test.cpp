// The hand on the play board: a press acts where the pointer is at the
// press, whatever the last frame saw, and a piece can be dragged as well as
// carried with two clicks.
#include <algorithm>
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "support/PlayGame.h"

namespace velmar::testing {
namespace {

PlatformEvent Move(int x, int y) {
    PlatformEvent e;
    e.type = PlatformEvent::Type::MouseMove;
    e.x = x;
    e.y = y;
    return e;
}
PlatformEvent Button(PlatformEvent::Type type, MouseButton button = MouseButton::Left) {
    PlatformEvent e;
    e.type = type;
    e.button = button;
    return e;
}
const PlatformEvent Down = Button(PlatformEvent::Type::MouseDown);
const PlatformEvent Up = Button(PlatformEvent::Type::MouseUp);

struct Point {
    int x, y;
};

// A 3x3 puzzle with its pieces laid out on a grid, the middle of each cell
// beyond the reach of every other piece's outline and knobs, and the
// pointer resting in an empty corner.
struct Board : ::testing::Test {
    PlayGame play;
    TestGame& game = *play.game;
    TMainForm& form = play.Form();

    void SetUp() override {
        const auto& p = form.puzzle;
        const int stepX = p.CellWidth / 2 + p.MarginX + 4, stepY = p.CellHeight / 2 + p.MarginY + 4;
        for (PieceSprite* piece : play.Pieces()) {
            piece->X = 10 + (piece->Column - 1) * stepX;
            piece->Y = 10 + (piece->Row - 1) * stepY;
        }
        game.platform.Push(Move(795, 5));
        game.Frames(2);
    }
    static Point Middle(const PieceSprite& piece) {
        return {static_cast<int>(piece.X) + piece.Width / 2, static_cast<int>(piece.Y) + piece.Height / 2};
    }
    void Push(const PlatformEvent& e) { game.platform.Push(e); }
    int Count(const std::string& sound) const {
        const auto& s = form.audio.SoundsPlayed;
        return static_cast<int>(std::count(s.begin(), s.end(), sound));
    }
};

TEST_F(Board, APressPicksThePieceUnderThePointerNotTheOneTheLastFrameSaw) {
    PieceSprite* first = play.PieceAt(1, 1);
    PieceSprite* second = play.PieceAt(2, 3);
    const Point a = Middle(*first), b = Middle(*second);
    Push(Move(a.x, a.y));
    game.Frames(3);  // the pointer rests on the first piece
    Push(Move(b.x, b.y));
    Push(Down);  // no frame between the move and the press
    game.Frame();
    EXPECT_TRUE(second->Held);
    EXPECT_FALSE(first->Held);
    EXPECT_EQ(Table(form).Target(), second);

    // And the other way: from a piece to bare board, the press takes nothing.
    PlayGame other;
    PieceSprite* piece = other.PieceAt(2, 2);
    const Point p = Middle(*piece);
    other.game->platform.Push(Move(p.x, p.y));
    other.game->Frames(2);
    other.game->platform.Push(Move(795, 595));
    other.game->platform.Push(Down);
    other.game->Frame();
    EXPECT_FALSE(other.Form().input.HoldingPiece);
    EXPECT_FALSE(piece->Held);
}

TEST_F(Board, APutDownLandsUnderThePointerOfThePress) {
    PieceSprite* piece = play.PieceAt(2, 2);
    const Point p = Middle(*piece);
    Push(Move(p.x, p.y));
    game.Frame();
    Push(Down);
    Push(Up);
    game.Frame();
    ASSERT_TRUE(piece->Held);
    const int grabX = piece->GrabX, grabY = piece->GrabY;
    Push(Move(p.x + 70, p.y + 20));
    Push(Down);  // the carried piece has not been drawn there yet
    game.Frame();
    EXPECT_FALSE(piece->Held);
    EXPECT_EQ(piece->X, p.x + 70 - grabX);
    EXPECT_EQ(piece->Y, p.y + 20 - grabY);
    EXPECT_EQ(Count("drop"), 1);
}

// Where the button is released after a press that picked a piece up, and
// whether that puts it down: beyond a few pixels it is a drag.
TEST_F(Board, ReleasingAfterADragPutsDownAndAClickKeepsCarrying) {
    struct Case {
        int dx, dy;
        bool framesBetween;
        bool putDown;
    };
    for (const Case c :
         {Case{0, 0, true, false}, Case{3, -4, true, false}, Case{-4, 4, false, false}, Case{5, 0, true, true},
          Case{0, -5, false, true}, Case{60, 45, true, true}, Case{-120, 30, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy << (c.framesBetween ? " with frames" : ""));
        PieceSprite* piece = play.PieceAt(1, 2);
        const Point p = Middle(*piece);
        const double x0 = piece->X, y0 = piece->Y;
        const int drops = Count("drop"), pickups = Count("pickup");
        Push(Move(p.x, p.y));
        Push(Down);
        if (c.framesBetween) game.Frame();
        Push(Move(p.x + c.dx, p.y + c.dy));
        if (c.framesBetween) game.Frame();
        Push(Up);
        game.Frames(2);  // a release in the pass of its press waits for one frame
        EXPECT_EQ(Count("pickup"), pickups + 1);
        EXPECT_EQ(piece->Held, !c.putDown);
        EXPECT_EQ(form.input.HoldingPiece, !c.putDown);
        EXPECT_EQ(Count("drop"), drops + (c.putDown ? 1 : 0));
        EXPECT_EQ(piece->X, x0 + c.dx);
        EXPECT_EQ(piece->Y, y0 + c.dy);
        if (!c.putDown) {  // the second click puts it down, as ever
            Push(Down);
            Push(Up);
            game.Frame();
            EXPECT_FALSE(piece->Held);
            EXPECT_EQ(Count("drop"), drops + 1);
        }
        // Back where it was for the next case.
        piece->X = x0;
        piece->Y = y0;
        game.Frame();
    }
}

TEST_F(Board, TheClickThatPutsDownStartsNoDragAndOtherButtonsDoNotDrop) {
    PieceSprite* piece = play.PieceAt(3, 1);
    const Point p = Middle(*piece);
    Push(Move(p.x, p.y));
    Push(Down);
    game.Frame();
    Push(Move(p.x + 30, p.y));
    Push(Button(PlatformEvent::Type::MouseUp, MouseButton::Right));
    game.Frame();
    EXPECT_TRUE(piece->Held) << "only the left button's release ends a drag";
    Push(Up);
    game.Frame();
    ASSERT_FALSE(piece->Held);
    // A click to carry, then a press that puts down and is dragged on:
    // nothing is picked up again at its release.
    Push(Down);
    Push(Up);
    game.Frame();
    ASSERT_TRUE(piece->Held);
    Push(Move(p.x + 90, p.y));
    Push(Down);
    Push(Move(p.x + 150, p.y));
    Push(Up);
    game.Frame();
    EXPECT_FALSE(piece->Held);
    EXPECT_FALSE(form.input.HoldingPiece);
    EXPECT_EQ(Count("pickup"), 2);
    EXPECT_EQ(Count("drop"), 2);
}

TEST_F(Board, ADropNearTheRightPlaceSnapsAndJoins) {
    PieceSprite* left = play.PieceAt(2, 1);
    PieceSprite* right = play.PieceAt(2, 2);
    const Point p = Middle(*right);
    // Released 3 pixels right of and 2 below its place beside the left piece.
    const int toX = p.x + static_cast<int>(left->X + form.puzzle.CellWidth - right->X) + 3;
    const int toY = p.y + static_cast<int>(left->Y - right->Y) + 2;
    Push(Move(p.x, p.y));
    Push(Down);
    game.Frame();
    Push(Move(toX, toY));
    Push(Up);  // no frame at the place of the release
    game.Frame();
    EXPECT_FALSE(right->Held);
    EXPECT_EQ(right->X, left->X + form.puzzle.CellWidth);
    EXPECT_EQ(right->Y, left->Y);
    EXPECT_TRUE(form.puzzle.JoinFlags[2][1].JoinedRight);
    EXPECT_TRUE(form.puzzle.JoinFlags[2][2].JoinedLeft);

    // The joined pair is dragged as one.
    const Point q = Middle(*left);
    Push(Move(q.x, q.y));
    Push(Down);
    Push(Move(q.x + 40, q.y + 200));
    Push(Up);
    game.Frames(2);
    EXPECT_FALSE(left->Held);
    EXPECT_FALSE(right->Held);
    EXPECT_EQ(right->X - left->X, form.puzzle.CellWidth);
    EXPECT_EQ(right->Y, left->Y);
}

}  // namespace
}  // namespace velmar::testing
