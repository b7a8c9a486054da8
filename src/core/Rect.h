// Integer rectangles: (Left, Top, Right, Bottom) holds the pixels with
// Left <= x < Right and Top <= y < Bottom.
#pragma once

#include <algorithm>

namespace velmar {

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool Empty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

constexpr TRect OffsetRect(TRect r, int dx, int dy) {
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// The common part of two rectangles; empty (possibly with Right < Left) when
// they do not meet.
constexpr TRect IntersectRect(const TRect& a, const TRect& b) {
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

// Strict overlap: a zero-size rectangle at (x, y) overlaps exactly the
// rectangles with Left < x < Right and Top < y < Bottom. The pointer probe
// of the play screen depends on this.
constexpr bool RectsOverlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace velmar
