// Where the game's window goes on the desktop, free of SDL so it can be
// checked with a table of desktops.
#pragma once

#include <algorithm>
#include <numeric>

#include "core/Rect.h"

namespace velmar {

// The window manager's frame around the window's inside (title bar on top).
struct WindowBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The inside of the window: the largest size of the board's shape (width x
// height, 4:3 for 800x600) whose window, frame included, fits the desktop's
// usable area (the desktop less its panels), centred in it. On a desktop
// with room for more than the board's own size the window grows with it; on
// a smaller one it shrinks so the title bar, the toolbar and the clock all
// stay in sight. An area with no room at all (or none reported) gets the
// board's own size at its corner.
constexpr TRect FitWindow(const TRect& usable, const WindowBorders& borders, int boardWidth = 800,
                          int boardHeight = 600) {
    const int roomWidth = usable.Width() - borders.left - borders.right;
    const int roomHeight = usable.Height() - borders.top - borders.bottom;
    // Whole steps of the board's shape, so the inside keeps it exactly.
    const int gcd = std::gcd(boardWidth, boardHeight);
    if (boardWidth <= 0 || boardHeight <= 0) return Bounds(usable.Left, usable.Top, 0, 0);
    const int stepWidth = boardWidth / gcd;
    const int stepHeight = boardHeight / gcd;
    const int steps = roomWidth > 0 && roomHeight > 0 ? std::min(roomWidth / stepWidth, roomHeight / stepHeight) : 0;
    if (steps <= 0) return Bounds(usable.Left + borders.left, usable.Top + borders.top, boardWidth, boardHeight);
    const int width = steps * stepWidth;
    const int height = steps * stepHeight;
    return Bounds(usable.Left + borders.left + (roomWidth - width) / 2,
                  usable.Top + borders.top + (roomHeight - height) / 2, width, height);
}

// The multiple of the board at which it fills a screen: the board shown on
// the screen is the largest box of its shape (1440x1080 on 1920x1080), and
// k is the smallest whole multiple of the board at least that box's size,
// at most 4 (1920x1080: 2, its 1600x1200 frame shrunk a little to fit); 1
// for a screen no larger than the board (or none reported).
constexpr int ScaleToFill(int screenWidth, int screenHeight, int boardWidth = 800, int boardHeight = 600) {
    if (screenWidth <= 0 || screenHeight <= 0 || boardWidth <= 0 || boardHeight <= 0) return 1;
    // The box is as wide as the screen or as high as it, whichever the other allows.
    const bool widthBound =
        static_cast<long long>(screenWidth) * boardHeight <= static_cast<long long>(screenHeight) * boardWidth;
    const int k =
        widthBound ? (screenWidth + boardWidth - 1) / boardWidth : (screenHeight + boardHeight - 1) / boardHeight;
    return std::clamp(k, 1, 4);
}

}  // namespace velmar
