#include "puzzle/Knobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace velmar {

namespace {

int SevenTenths(int m) { return 7 * m / 10; }

// Rounds to the nearest integer, halves to the even neighbour.
int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

void GenerateRightEdge(PuzzleState& s, int r, int c, GameRandom& random) {
    EdgeShape& e = s.Edges(r, c).RightEdge;
    const int ch = s.CellHeight;
    e.KnobWidth = random.Random(s.MarginX - SevenTenths(s.MarginX)) + SevenTenths(s.MarginX);
    e.KnobHeight = random.Random(ch / 3) + ch / 4;
    e.NeckWidth = random.Random(e.KnobHeight / 4) + e.KnobHeight / 2;
    const int range = ch - e.KnobHeight - e.NeckWidth - ch / 3;
    e.KnobCentre = random.Random(range) + e.KnobHeight / 2 + e.NeckWidth / 2;
    // A knob too long for its edge has no place along it: its drawn centre
    // counts as off the edge, so it goes to the fallback position. A
    // neighbour's rule below that moves it replaces that centre with one on
    // the edge, and the fallback is then no longer needed.
    bool outOfBand = range < 0;
    e.Outward = static_cast<uint8_t>(random.Random(2));

    // Keep clear of knobs that come down into this piece's corners.
    if (r > 1 && c < s.GridN) {
        const EdgeShape& aboveRight = s.Edges(r - 1, c + 1).BottomEdge;
        if (aboveRight.Outward == 1 && aboveRight.KnobCentre < s.CellWidth / 2 && e.KnobCentre < ch / 2) {
            e.KnobCentre = ch - ch / 3;
            outOfBand = false;
        }
    }
    if (r > 1) {
        const EdgeShape& above = s.Edges(r - 1, c).BottomEdge;
        if (above.Outward == 1 && above.KnobCentre > s.CellWidth / 2 && e.Outward == 0) {
            e.KnobCentre = ch - ch / 3;
            outOfBand = false;
        }
    }
    if (outOfBand || e.KnobCentre < e.NeckWidth / 2 || e.KnobCentre > ch - e.NeckWidth / 2) e.KnobCentre = (ch / 3) * 2;
    if (e.NeckWidth < 2) e.NeckWidth = 2;
}

void GenerateBottomEdge(PuzzleState& s, int r, int c, GameRandom& random) {
    EdgeShape& e = s.Edges(r, c).BottomEdge;
    const int cw = s.CellWidth;
    e.KnobHeight = random.Random(s.MarginY - SevenTenths(s.MarginY)) + SevenTenths(s.MarginY);
    e.KnobWidth = random.Random(2 * (e.KnobHeight - SevenTenths(e.KnobHeight))) + SevenTenths(e.KnobHeight);
    e.NeckWidth = random.Random(e.KnobWidth / 4) + e.KnobWidth / 2;
    const int range = cw - e.KnobWidth - e.NeckWidth;
    e.KnobCentre = random.Random(range) + e.KnobWidth / 2 + e.NeckWidth / 2;
    bool outOfBand = range < 0;
    e.Outward = static_cast<uint8_t>(random.Random(2));

    if (c > 1) {
        const EdgeShape& left = s.Edges(r, c - 1).RightEdge;
        if (left.Outward == 1 && left.KnobCentre > s.CellHeight / 2 && e.Outward == 0) {
            e.KnobCentre = cw - cw / 3;
            outOfBand = false;
        }
        const EdgeShape& own = s.Edges(r, c).RightEdge;
        if (own.Outward == 0 && own.KnobCentre > s.CellHeight / 2 && e.Outward == 0) {
            e.KnobCentre = cw - cw / 3;
            outOfBand = false;
        }
    }
    if (outOfBand || e.KnobCentre < e.NeckWidth / 2 || e.KnobCentre > cw - e.NeckWidth / 2) e.KnobCentre = (cw / 3) * 2;
}

// A side on the line y = edge from x0 to x0 + length, with the knob of `shape`
// below the line when `below`, else above it. The pen stands at the start.
template <typename Canvas>
void HorizontalSide(Canvas& canvas, const EdgeShape& shape, bool below, int x0, int length, int edge, int inset) {
    const int cx = x0 + shape.KnobCentre;
    const int n = shape.NeckWidth / 2;
    const int w = shape.KnobWidth / 2;
    const int h = shape.KnobHeight;
    const double theta = std::atan(static_cast<double>(shape.NeckWidth) / shape.KnobHeight);
    const double rho = std::sqrt(std::pow(std::cos(theta) * shape.KnobHeight / 2.0, 2) +
                                 std::pow(std::sin(theta) * shape.KnobWidth / 2.0, 2));
    const int dx = std::abs(Nearest(rho * std::sin(theta)));
    const int dy = std::abs(Nearest(rho * std::cos(theta)));
    const int top = below ? edge : edge - h;
    const int yn = below ? edge + h / 2 - dy + inset : edge - h / 2 + dy - inset;

    canvas.LineTo(cx - n, edge);
    canvas.LineTo(cx - dx + 1, yn);
    // The arc runs round the far side of the ellipse, away from the line.
    if (below)
        canvas.Arc(cx - w, top, cx + w, top + h, cx - n, edge, cx + n, edge);
    else
        canvas.Arc(cx - w, top, cx + w, top + h, cx + n, edge, cx - n, edge);
    canvas.MoveTo(cx + dx - 1, yn);
    canvas.LineTo(cx + n, edge);
    canvas.LineTo(x0 + length, edge);
}

// A side on the line x = edge from y0 to y0 + length, with the knob right of
// the line when `right`, else left of it. The pen stands at the start.
template <typename Canvas>
void VerticalSide(Canvas& canvas, const EdgeShape& shape, bool right, int y0, int length, int edge, int inset) {
    const int cy = y0 + shape.KnobCentre;
    const int n = shape.NeckWidth / 2;
    const int w = shape.KnobWidth;
    const int top = cy - shape.KnobHeight / 2;
    const int bottom = cy + Nearest(shape.KnobHeight / 2.0);
    const double theta = std::atan(static_cast<double>(shape.NeckWidth) / shape.KnobWidth);
    const double rho = std::sqrt(std::pow(std::cos(theta) * shape.KnobWidth / 2.0, 2) +
                                 std::pow(std::sin(theta) * shape.KnobHeight / 2.0, 2));
    const int dx = Nearest(rho * std::cos(theta));
    const int dy = Nearest(rho * std::sin(theta));
    const int left = right ? edge : edge - w;
    const int xn = right ? edge + w / 2 - dx + inset : edge - w / 2 + dx - inset;

    canvas.LineTo(edge, cy - n);
    canvas.LineTo(xn, cy - dy);
    if (right)
        canvas.Arc(left, top, left + w, bottom, edge, cy + n, edge, cy - n);
    else
        canvas.Arc(left, top, left + w, bottom, edge, cy - n, edge, cy + n);
    canvas.MoveTo(xn, cy + dy);
    canvas.LineTo(edge, cy + n);
    canvas.LineTo(edge, y0 + length);
}

// Shapes come back from saved games, so a side is drawn with its knob only
// when the shape makes sense for this piece; otherwise it is drawn straight,
// the same way by both neighbours.
bool Drawable(const EdgeShape& e, int pieceSize) {
    const int limit = 4 * pieceSize;
    return e.KnobWidth > 0 && e.KnobHeight > 0 && e.NeckWidth >= 0 && e.KnobWidth <= limit && e.KnobHeight <= limit &&
           e.NeckWidth <= limit && e.KnobCentre >= -limit && e.KnobCentre <= limit;
}

}  // namespace

void GenerateKnobs(PuzzleState& state, int row, int column, GameRandom& random) {
    GenerateRightEdge(state, row, column, random);
    GenerateBottomEdge(state, row, column, random);
}

namespace {

// A canvas that keeps the outline as a path tells each side from the next.
template <typename Canvas>
void SideStarts(Canvas& canvas) {
    if constexpr (requires { canvas.NewSide(); }) canvas.NewSide();
}

template <typename Canvas>
void DrawOutline(const PuzzleState& s, int r, int c, Canvas& canvas, int inset, KnobDirections directions) {
    const bool allOutward = directions == KnobDirections::AllOutward;
    auto outward = [allOutward](const EdgeShape& e) { return allOutward || e.Outward == 1; };
    const int left = s.MarginX;
    const int top = s.MarginY;
    const int right = s.MarginX + s.CellWidth;
    const int bottom = s.MarginY + s.CellHeight;
    canvas.SetPenColor(OutlineRgb);

    SideStarts(canvas);
    canvas.MoveTo(left, top);
    const int size = PieceBitmapWidth(s) + PieceBitmapHeight(s);
    auto drawable = [size](const EdgeShape& e) { return Drawable(e, size); };

    if (r == 1 || !drawable(s.Edges(r - 1, c).BottomEdge)) {
        canvas.LineTo(right, top);
    } else {
        const EdgeShape& e = s.Edges(r - 1, c).BottomEdge;
        HorizontalSide(canvas, e, outward(e), left, s.CellWidth, top, inset);
    }

    SideStarts(canvas);
    canvas.MoveTo(right, top);
    if (c == s.GridN || !drawable(s.Edges(r, c).RightEdge)) {
        canvas.LineTo(right, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c).RightEdge;
        VerticalSide(canvas, e, outward(e), top, s.CellHeight, right, inset);
    }

    SideStarts(canvas);
    canvas.MoveTo(left, bottom);
    if (r == s.GridN || !drawable(s.Edges(r, c).BottomEdge)) {
        canvas.LineTo(right, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c).BottomEdge;
        HorizontalSide(canvas, e, outward(e), left, s.CellWidth, bottom, inset);
    }

    SideStarts(canvas);
    canvas.MoveTo(left, top);
    if (c == 1 || !drawable(s.Edges(r, c - 1).RightEdge)) {
        canvas.LineTo(left, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c - 1).RightEdge;
        VerticalSide(canvas, e, outward(e), top, s.CellHeight, left, inset);
    }
}

}  // namespace

void DrawPieceOutline(const PuzzleState& s, int r, int c, Bitmap& canvas, int inset, KnobDirections directions) {
    DrawOutline(s, r, c, canvas, inset, directions);
}

namespace {

double WrapTurn(double angle) {
    angle = std::fmod(angle, 2.0 * M_PI);
    return angle < 0 ? angle + 2.0 * M_PI : angle;
}

// Takes the drawing calls of an outline as lines and arcs through the
// middles of the pixels the bitmap's canvas would set: side by side, each
// side a list of strokes in the order they are drawn.
class PathCanvas {
public:
    explicit PathCanvas(double step) : step_(step) {}

    void SetPenColor(uint32_t) {}
    void NewSide() { sides_.emplace_back(); }
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
        moved_ = true;
    }
    void LineTo(int x, int y) {
        auto& strokes = sides_.back();
        if (moved_ || strokes.empty()) strokes.push_back({Middle(penX_, penY_)});
        strokes.back().push_back(Middle(x, y));
        moved_ = false;
        penX_ = x;
        penY_ = y;
    }
    // The ring of Bitmap::Arc has its pixels' middles on the ellipse half a
    // pixel inside the box; the arc runs anticlockwise on screen from the ray
    // through (x3, y3) to the ray through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
        const double a = (x2 - x1) / 2.0, b = (y2 - y1) / 2.0;
        const double cx = x1 + a, cy = y1 + b;
        const double ra = std::max(a - 0.5, 0.25), rb = std::max(b - 0.5, 0.25);
        const double start = std::atan2(-(y3 + 0.5 - cy), x3 + 0.5 - cx);
        const double end = std::atan2(-(y4 + 0.5 - cy), x4 + 0.5 - cx);
        double sweep = WrapTurn(end - start);
        if (sweep < 1e-12) sweep = 2.0 * M_PI;
        const int steps = std::max(8, static_cast<int>(std::ceil(sweep * std::max(ra, rb) / step_)));
        std::vector<OutlinePoint> stroke;
        stroke.reserve(static_cast<size_t>(steps) + 1);
        for (int i = 0; i <= steps; ++i) {
            const double angle = start + sweep * i / steps;
            const double c = std::cos(angle), s = std::sin(angle);
            const double r = ra * rb / std::sqrt(rb * c * rb * c + ra * s * ra * s);
            stroke.push_back({cx + r * c, cy - r * s});
        }
        sides_.back().push_back(std::move(stroke));
        moved_ = true;
    }

    // The sides joined into one closed path going round the piece: the top
    // and right sides as drawn, the bottom and left ones backwards, and each
    // stroke turned to start at the end nearer to where the last one ended.
    std::vector<OutlinePoint> Path() const {
        std::vector<OutlinePoint> path;
        for (size_t side = 0; side < sides_.size(); ++side) {
            std::vector<OutlinePoint> points;
            for (const auto& stroke : sides_[side]) {
                if (stroke.empty()) continue;
                bool reverse = false;
                if (!points.empty()) {
                    const OutlinePoint& last = points.back();
                    reverse = Distance2(last, stroke.back()) < Distance2(last, stroke.front());
                }
                if (reverse)
                    points.insert(points.end(), stroke.rbegin(), stroke.rend());
                else
                    points.insert(points.end(), stroke.begin(), stroke.end());
            }
            if (side >= 2) std::reverse(points.begin(), points.end());
            for (const OutlinePoint& p : points)
                if (path.empty() || Distance2(path.back(), p) > 1e-18) path.push_back(p);
        }
        if (path.size() > 1 && Distance2(path.front(), path.back()) <= 1e-18) path.pop_back();
        return path;
    }

private:
    static OutlinePoint Middle(int x, int y) { return {x + 0.5, y + 0.5}; }
    static double Distance2(const OutlinePoint& a, const OutlinePoint& b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    }

    double step_;
    std::vector<std::vector<std::vector<OutlinePoint>>> sides_;
    int penX_ = 0, penY_ = 0;
    bool moved_ = true;
};

}  // namespace

std::vector<OutlinePoint> PieceOutlinePath(const PuzzleState& s, int r, int c, int inset, KnobDirections directions,
                                           double step) {
    PathCanvas canvas(step > 0 ? step : 0.25);
    DrawOutline(s, r, c, canvas, inset, directions);
    return canvas.Path();
}

}  // namespace velmar
