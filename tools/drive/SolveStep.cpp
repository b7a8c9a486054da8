// The solver reads where the pieces lie, which way they are turned and which
// are joined, as a player reads the screen, and acts only through input
// events: it turns every piece upright with Shift or Ctrl held, carries the
// group of piece (1, 1) to a home where the whole picture fits on the board,
// and then brings loose pieces to it, so each join is made on put-down and
// the finished picture shows in full. A loose piece that lies hidden under
// the group is reached the other way round: the group goes to it and then
// back home.
#include "drive/SolveStep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "display/Sprite.h"
#include "drive/ScriptRunner.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"

namespace velmar {

namespace {

struct Point {
    int x = 0;
    int y = 0;
};

class Solver {
public:
    explicit Solver(ScriptRunner& runner) : runner_(runner), form_(runner.Form()) {}

    // Joins made so far: each shared edge once.
    int JoinsMade() const {
        const auto& puzzle = form_.puzzle;
        int joins = 0;
        for (int r = 1; r <= puzzle.GridN; ++r)
            for (int c = 1; c <= puzzle.GridN; ++c)
                joins += puzzle.JoinFlags[r][c].JoinedRight + puzzle.JoinFlags[r][c].JoinedBelow;
        return joins;
    }

    // Plays until the given number of joins is made, the way Solve does.
    void SolvePart(int joins) {
        if (form_.shell.CurrentScreen != Screen::Play || !form_.play.GameInProgress)
            throw ScriptError("solve: no puzzle is being played");
        ReleaseCarriedPieces();
        for (int guard = 0; guard < 400 && !AllUpright(); ++guard) TurnOnePieceUpright();
        const int total = form_.puzzle.GridN * form_.puzzle.GridN;
        for (int guard = 0; guard < 8 * total && JoinsMade() < joins && Playing(); ++guard) {
            if (!GroupAtHome()) CarryGroupHome();
            if (BringOneNeighbour()) continue;
            if (!JoinOneNeighbour()) break;
        }
        if (JoinsMade() < joins) throw ScriptError("solve: the joins could not be made");
    }

    void Solve() {
        if (form_.shell.CurrentScreen != Screen::Play || !form_.play.GameInProgress)
            throw ScriptError("solve: no puzzle is being played");
        ReleaseCarriedPieces();
        // A piece flashing as a hint cannot be hit while it is not drawn:
        // the flashes end within little more than a second.
        for (int i = 0; i < 120 && AnyBlinking(); ++i) Do("frames 1");
        for (int guard = 0; guard < 400 && !AllUpright(); ++guard) TurnOnePieceUpright();
        if (!AllUpright()) throw ScriptError("solve: a piece could not be turned upright");
        const int total = form_.puzzle.GridN * form_.puzzle.GridN;
        for (int guard = 0; guard < 8 * total && !form_.play.PuzzleComplete; ++guard) {
            if (!GroupAtHome()) CarryGroupHome();
            if (BringOneNeighbour()) continue;
            if (!JoinOneNeighbour()) break;
        }
        // The completion test runs every 500 ms of play.
        for (int i = 0; i < 100 && !form_.play.PuzzleComplete && Playing(); ++i) Do("frames 1");
        if (!form_.play.PuzzleComplete) throw ScriptError("solve: the puzzle could not be completed");
    }

private:
    void Do(const std::string& line) { runner_.Step(line); }
    bool Playing() const { return form_.shell.CurrentScreen == Screen::Play && !form_.Closed(); }

    std::vector<PieceSprite*> Pieces() const {
        std::vector<PieceSprite*> out;
        for (PieceSprite* p : Table(form_).Pieces())
            if (!p->PendingFree()) out.push_back(p);
        return out;
    }

    PieceSprite* PieceAt(int row, int column) const {
        for (PieceSprite* p : Pieces())
            if (p->Row == row && p->Column == column) return p;
        return nullptr;
    }

    bool AnyBlinking() const {
        for (PieceSprite* p : Pieces())
            if (p->Blinking) return true;
        return false;
    }

    bool AllUpright() const {
        for (PieceSprite* p : Pieces())
            if (p->Rotation != 0) return false;
        return true;
    }

    static bool Usable(Point p) {
        if (p.x < 1 || p.y < 1 || p.x > 798 || p.y > 598) return false;
        return !(p.x > 460 && p.y > 564);  // the toolbar
    }

    // The sprite a click at the pointer would act on, as the game chooses it.
    PlayImageSprite* HoveredTarget() const {
        PlayImageSprite* target = nullptr;
        int32_t best = -2;
        for (PlayImageSprite* sprite : Table(form_).ImageSprites()) {
            if (sprite->HoverTicks > 0 && sprite->Z() > best) {
                target = sprite;
                best = sprite->Z();
            }
        }
        return target;
    }

    void MoveTo(Point p) {
        Do("move " + std::to_string(p.x) + " " + std::to_string(p.y));
        Do("frames 1");
    }

    void Click() {
        Do("down left");
        Do("frames 1");
        Do("up");
        Do("frames 1");
    }

    // Points of the piece's cell as it is drawn now, the centre first: the
    // cell's middle is always inside the outline.
    std::vector<Point> CellPoints(const PieceSprite& piece) const {
        const auto& s = form_.puzzle;
        const bool across = piece.Rotation % 2 == 1;
        const double hx = (across ? s.CellHeight : s.CellWidth) / 2.0;
        const double hy = (across ? s.CellWidth : s.CellHeight) / 2.0;
        const double cx = piece.X + piece.Width / 2, cy = piece.Y + piece.Height / 2;
        static constexpr std::array<double, 5> kSteps{0, 0.45, -0.45, 0.8, -0.8};
        std::vector<Point> points;
        for (double fy : kSteps)
            for (double fx : kSteps)
                points.push_back(
                    {static_cast<int>(std::trunc(cx + fx * hx)), static_cast<int>(std::trunc(cy + fy * hy))});
        return points;
    }

    // Puts the pointer where a click acts on one of the wanted pieces and
    // moved by `delta` stays usable; returns the point or nothing.
    std::optional<Point> Aim(const std::vector<PieceSprite*>& wanted, Point delta = {}) {
        const std::set<PlayImageSprite*> set(wanted.begin(), wanted.end());
        for (PieceSprite* piece : wanted)
            for (Point p : CellPoints(*piece)) {
                if (!Usable(p) || !Usable({p.x + delta.x, p.y + delta.y})) continue;
                MoveTo(p);
                if (set.count(HoveredTarget())) return p;
            }
        return std::nullopt;
    }

    void ReleaseCarriedPieces() {
        if (!form_.input.HoldingPiece) return;
        Do("keyup Shift");
        Do("keyup Ctrl");
        Do("key z");
        Click();
    }

    // Whatever lies on top of the piece's middle is carried a piece's width
    // aside, so the piece can be reached.
    void Uncover(PieceSprite& piece) {
        const Point centre = CellPoints(piece).front();
        if (!Usable(centre)) throw ScriptError("solve: a piece lies where the pointer cannot reach");
        MoveTo(centre);
        PlayImageSprite* cover = HoveredTarget();
        if (!cover || cover == &piece) return;
        const int w = piece.Width, h = piece.Height;
        for (Point d : {Point{w, 0}, Point{-w, 0}, Point{0, -h}, Point{0, h}}) {
            const Point to{centre.x + d.x, centre.y + d.y};
            if (!Usable(to)) continue;
            Do("key z");
            Click();  // picks up the cover
            MoveTo(to);
            Click();  // puts it down aside
            return;
        }
    }

    void TurnOnePieceUpright() {
        for (PieceSprite* piece : Pieces()) {
            if (piece->Rotation == 0) continue;
            const uint8_t before = piece->Rotation;
            std::optional<Point> at = Aim({piece});
            if (!at) {
                Uncover(*piece);
                return;
            }
            // One turn back the shorter way: Shift turns left, Ctrl right.
            const std::string key = before == 3 ? "Ctrl" : "Shift";
            Do("keydown " + key);
            Do("frames 1");
            Click();
            Do("keyup " + key);
            Do("frames 1");
            if (piece->Rotation == before) throw ScriptError("solve: a turn did not take");
            return;
        }
    }

    // The pieces joined, directly or through others, to piece (1, 1).
    std::vector<PieceSprite*> RootGroup() const { return GroupOf(1, 1); }

    // The pieces joined, directly or through others, to the piece of a cell.
    std::vector<PieceSprite*> GroupOf(int row, int column) const {
        const PieceSprite* piece = PieceAt(row, column);
        if (!piece) return {};
        std::vector<PieceSprite*> group = Table(form_).GroupOf(*piece, form_.puzzle);
        std::erase_if(group, [](const PieceSprite* p) { return p->PendingFree(); });
        return group;
    }

    // Where piece (1, 1) lies when the assembled picture is centred on the
    // board, above the toolbar when it fits there.
    Point Home() const {
        const auto& s = form_.puzzle;
        const int width = s.GridN * s.CellWidth, height = s.GridN * s.CellHeight;
        const int left = std::max(0, (800 - width) / 2);
        const int top = std::max(0, (height <= 566 ? 566 - height : 600 - height) / 2);
        return {left - s.MarginX, top - s.MarginY};
    }

    bool GroupAtHome() const {
        const PieceSprite* root = PieceAt(1, 1);
        if (!root) return true;
        const Point home = Home();
        // A snap on the way home may leave the group a few pixels aside.
        const double slack = form_.puzzle.SnapDistance;
        return std::fabs(root->X - home.x) < slack && std::fabs(root->Y - home.y) < slack;
    }

    // Picks up the group of the given pieces at a point where it can be
    // reached, carries it by delta and puts it down; false when it cannot.
    bool Carry(const std::vector<PieceSprite*>& group, Point delta, bool afterCompletionTest = false) {
        std::optional<Point> at = Aim(group, delta);
        if (!at) return false;
        if (afterCompletionTest) WaitForCompletionTest();
        Do("key z");
        Click();
        if (!form_.input.HoldingPiece) return false;
        MoveTo({at->x + delta.x, at->y + delta.y});
        Do("frames 1");
        Click();
        return true;
    }

    void CarryGroupHome() {
        PieceSprite* root = PieceAt(1, 1);
        if (!root) return;
        const Point home = Home();
        Carry(RootGroup(),
              {static_cast<int>(std::lrint(home.x - root->X)), static_cast<int>(std::lrint(home.y - root->Y))});
    }

    // Carries one loose neighbour of the group of (1, 1), with whatever is
    // joined to it, onto its exact place beside the group.
    bool BringOneNeighbour() {
        const auto& s = form_.puzzle;
        const PieceSprite* root = PieceAt(1, 1);
        if (!root) return false;
        std::set<std::pair<int, int>> inGroup;
        for (PieceSprite* p : RootGroup()) inGroup.insert({p->Row, p->Column});
        for (PieceSprite* loose : Pieces()) {
            if (inGroup.count({loose->Row, loose->Column}) || !BesideGroup(*loose, inGroup)) continue;
            const double x = root->X + (loose->Column - 1) * s.CellWidth;
            const double y = root->Y + (loose->Row - 1) * s.CellHeight;
            const Point delta{static_cast<int>(std::lrint(x - loose->X)), static_cast<int>(std::lrint(y - loose->Y))};
            if (Carry(GroupOf(loose->Row, loose->Column), delta)) return true;
        }
        return false;
    }

    static bool BesideGroup(const PieceSprite& piece, const std::set<std::pair<int, int>>& group) {
        return group.count({piece.Row - 1, piece.Column}) || group.count({piece.Row + 1, piece.Column}) ||
               group.count({piece.Row, piece.Column - 1}) || group.count({piece.Row, piece.Column + 1});
    }

    // Runs frames until the completion test has just run, so that the group
    // can be carried home before the next one sees the last join.
    void WaitForCompletionTest() {
        int32_t before = form_.play.CompletionCheckMs;
        for (int i = 0; i < 64 && Playing(); ++i) {
            Do("frames 1");
            if (form_.play.CompletionCheckMs < before) return;
            before = form_.play.CompletionCheckMs;
        }
    }

    // Carries the group of (1, 1) so that it lies exactly beside one loose
    // neighbour, and puts it down there; the last join is made just after a
    // completion test, and the group goes home at once.
    bool JoinOneNeighbour() {
        const auto& s = form_.puzzle;
        const std::vector<PieceSprite*> group = RootGroup();
        std::set<std::pair<int, int>> inGroup;
        for (PieceSprite* p : group) inGroup.insert({p->Row, p->Column});
        PieceSprite* root = PieceAt(1, 1);
        if (!root) return false;

        for (PieceSprite* loose : Pieces()) {
            if (inGroup.count({loose->Row, loose->Column}) || !BesideGroup(*loose, inGroup)) continue;
            // Where (1, 1) lies when the loose piece is in its place.
            const double ox = loose->X - (loose->Column - 1) * s.CellWidth;
            const double oy = loose->Y - (loose->Row - 1) * s.CellHeight;
            const Point delta{static_cast<int>(std::lrint(ox - root->X)), static_cast<int>(std::lrint(oy - root->Y))};
            const bool last = group.size() + GroupOf(loose->Row, loose->Column).size() == Pieces().size();
            if (!Carry(group, delta, last)) continue;
            if (last) CarryGroupHome();
            return true;
        }
        // Nothing reachable: bring the group up and down where it is, which
        // raises it above anything that covered it.
        std::optional<Point> at = Aim(group);
        if (!at) return false;
        Do("key z");
        Click();
        Click();
        return true;
    }

    ScriptRunner& runner_;
    TMainForm& form_;
};

}  // namespace

void RegisterPlaySteps(ScriptRunner& runner) {
    runner.AddStep("solve", [](ScriptRunner& r, const std::string& arguments) {
        if (arguments.empty()) {
            Solver(r).Solve();
            return;
        }
        // "solve N": only until N joins are made, a puzzle left half done.
        size_t used = 0;
        int joins = 0;
        try {
            joins = std::stoi(arguments, &used);
        } catch (const std::logic_error&) {
            used = 0;
        }
        if (used != arguments.size() || joins < 1) throw ScriptError("'solve' takes a number of joins, or nothing");
        Solver(r).SolvePart(joins);
    });
}

}  // namespace velmar
