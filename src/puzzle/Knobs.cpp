#include "puzzle/Knobs.h"

#include <cmath>
#include <cstdlib>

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
void HorizontalSide(Bitmap& canvas, const EdgeShape& shape, bool below, int x0, int length, int edge, int inset) {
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
void VerticalSide(Bitmap& canvas, const EdgeShape& shape, bool right, int y0, int length, int edge, int inset) {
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

void DrawPieceOutline(const PuzzleState& s, int r, int c, Bitmap& canvas, int inset, KnobDirections directions) {
    const bool allOutward = directions == KnobDirections::AllOutward;
    auto outward = [allOutward](const EdgeShape& e) { return allOutward || e.Outward == 1; };
    const int left = s.MarginX;
    const int top = s.MarginY;
    const int right = s.MarginX + s.CellWidth;
    const int bottom = s.MarginY + s.CellHeight;
    canvas.SetPenColor(OutlineRgb);

    canvas.MoveTo(left, top);
    const int size = PieceBitmapWidth(s) + PieceBitmapHeight(s);
    auto drawable = [size](const EdgeShape& e) { return Drawable(e, size); };

    if (r == 1 || !drawable(s.Edges(r - 1, c).BottomEdge)) {
        canvas.LineTo(right, top);
    } else {
        const EdgeShape& e = s.Edges(r - 1, c).BottomEdge;
        HorizontalSide(canvas, e, outward(e), left, s.CellWidth, top, inset);
    }

    canvas.MoveTo(right, top);
    if (c == s.GridN || !drawable(s.Edges(r, c).RightEdge)) {
        canvas.LineTo(right, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c).RightEdge;
        VerticalSide(canvas, e, outward(e), top, s.CellHeight, right, inset);
    }

    canvas.MoveTo(left, bottom);
    if (r == s.GridN || !drawable(s.Edges(r, c).BottomEdge)) {
        canvas.LineTo(right, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c).BottomEdge;
        HorizontalSide(canvas, e, outward(e), left, s.CellWidth, bottom, inset);
    }

    canvas.MoveTo(left, top);
    if (c == 1 || !drawable(s.Edges(r, c - 1).RightEdge)) {
        canvas.LineTo(left, bottom);
    } else {
        const EdgeShape& e = s.Edges(r, c - 1).RightEdge;
        VerticalSide(canvas, e, outward(e), top, s.CellHeight, left, inset);
    }
}

}  // namespace velmar
