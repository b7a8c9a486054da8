/*
 * Draws the sharp look's images at a whole scale k: pieces cut along their board outline, and a
 * framed picture and preview with a frame one board pixel wide. CutSharpPiece works in three
 * passes over a k-times-larger bitmap. First it fills a field of distances near the scaled outline
 * path, measured square near the cell's corners. Then, for each row, it runs a winding test of
 * pixel centres against the path's crossings of that row. Last, it colours each pixel from the
 * sharp picture, blended toward the outline by stroke coverage, or gives it an outline colour with
 * partial alpha when it lies outside. The framed picture and the preview both pass CheckScale and
 * then Framed.
 */
#include "puzzle/SharpPieces.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "display/AreaResample.h"
#include "puzzle/PuzzleCutter.h"

namespace velmar {

namespace {

void CheckScale(int scale) {
    // A scale of 1 is refused as well as one above MaxRenderScale.
    if (scale < 2 || scale > MaxRenderScale) throw std::invalid_argument("A sharp image's scale must be 2 to 4");
}

// Blends the three low bytes (shifts 0, 8 and 16) one by one with rounding, and leaves the top
// byte zero, so callers OR in the alpha. Example: from 0x000000 to 0x0000FF at share 0.5 gives a
// low byte of lround(127.5) = 128, so 0x000080.
uint32_t Mix(uint32_t from, uint32_t to, float share) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF), b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * share)) << shift;
    }
    return out;
}

// The distance from (px, py) to the segment a-b.
float SegmentDistance(float px, float py, const OutlinePoint& a, const OutlinePoint& b) {
    const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
    const float dx = static_cast<float>(b.x) - ax, dy = static_cast<float>(b.y) - ay;
    const float length2 = dx * dx + dy * dy;
    // Projects the point onto the line through a and b; a zero-length segment gives t = 0, so the
    // distance is measured to a.
    float t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
    // Clamping keeps the nearest point on the segment itself rather than on the endless line.
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// A frame a board pixel wide round `inside` drawn `scale` pixels in.
SharpImagePtr Framed(const PictureData& inside, int scale) {
    auto image = std::make_shared<SharpImage>();
    image->scale = scale;
    // The frame takes scale pixels on each side, which is one board pixel: an inside 200 wide at
    // scale 3 gives 206.
    image->width = inside.width + 2 * scale;
    image->height = inside.height + 2 * scale;
    image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0xFF000000u | FrameRgb);
    for (int y = 0; y < inside.height; ++y) {
        const uint32_t* from = inside.pixels.data() + static_cast<size_t>(y) * inside.width;
        uint32_t* to = &image->At(scale, y + scale);
        // The source alpha is dropped and every copied pixel is made opaque.
        for (int x = 0; x < inside.width; ++x) to[x] = 0xFF000000u | (from[x] & 0x00FFFFFFu);
    }
    return image;
}

}  // namespace

SharpImagePtr CutSharpPiece(const PictureData& sharpPicture, int k, const PuzzleState& s, int row, int column,
                            int inset, KnobDirections directions) {
    CheckScale(k);
    // The bitmap is the board piece's size times k, so each board pixel becomes a k by k block.
    const int w = PieceBitmapWidth(s) * k, h = PieceBitmapHeight(s) * k;
    if (w <= 0 || h <= 0) throw std::invalid_argument("A piece needs a grid");
    // The path comes back in board coordinates and is multiplied by k so that it lies in sharp
    // pixels.
    std::vector<OutlinePoint> path = PieceOutlinePath(s, row, column, inset, directions, 1.0 / k);
    for (OutlinePoint& p : path) {
        p.x *= k;
        p.y *= k;
    }
    const size_t n = path.size();
    // Fewer than three points enclose no area, which gives the null result.
    if (n < 3) return nullptr;
    // The outline is one board pixel wide, which is k sharp pixels, so it reaches half = k/2 to
    // each side of the path.
    const float half = static_cast<float>(k) / 2.0f;

    // How far each pixel's middle lies from the path, where it is near.
    const float reach = half + 1.0f;
    std::vector<float> distance(static_cast<size_t>(w) * h, reach);
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint& a = path[i];
        const OutlinePoint& b = path[(i + 1) % n];
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - reach)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - reach)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach)));
        for (int y = y0; y <= y1; ++y) {
            float* line = distance.data() + static_cast<size_t>(y) * w;
            // Distances are taken from pixel centres, and the smallest over all segments is kept.
            for (int x = x0; x <= x1; ++x) line[x] = std::min(line[x], SegmentDistance(x + 0.5f, y + 0.5f, a, b));
        }
    }

    // The cell's corners are square, as the board's one-pixel outline has
    // them: near a corner the distance is measured square.
    for (const int cornerX : {s.MarginX, s.MarginX + s.CellWidth})
        for (const int cornerY : {s.MarginY, s.MarginY + s.CellHeight}) {
            // The centre of board pixel (cornerX, cornerY), scaled. The square (Chebyshev)
            // distance makes the stroke there a full k by k block instead of a rounded one.
            const float cx = (cornerX + 0.5f) * k, cy = (cornerY + 0.5f) * k;
            const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
            const int x1 = std::min(w - 1, static_cast<int>(std::ceil(cx + reach)));
            const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil(cy + reach)));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    float& d = distance[static_cast<size_t>(y) * w + x];
                    d = std::min(d, std::max(std::fabs(x + 0.5f - cx), std::fabs(y + 0.5f - cy)));
                }
        }

    // Where the piece's picture starts in the sharp picture.
    const int offsetX = k * (s.MarginX - (column - 1) * s.CellWidth);
    const int offsetY = k * (s.MarginY - (row - 1) * s.CellHeight);
    auto image = std::make_shared<SharpImage>();
    image->scale = k;
    image->width = w;
    image->height = h;
    // Every pixel is overwritten in the row loop below.
    image->pixels.assign(static_cast<size_t>(w) * h, OutlineRgb);

    // Where one path step crosses a row's middle line; turn is +1 for a step going down (y rising)
    // and -1 for one going up.
    struct Crossing {
        double x;
        int turn;
    };
    // Each row's middle line, with the steps of the path that cross it.
    std::vector<std::vector<uint32_t>> rowSteps(static_cast<size_t>(h));
    for (size_t i = 0; i < n; ++i) {
        const double low = std::min(path[i].y, path[(i + 1) % n].y);
        const double high = std::max(path[i].y, path[(i + 1) % n].y);
        const int first = std::max(0, static_cast<int>(std::ceil(low - 0.5)));
        const int last = std::min(h - 1, static_cast<int>(std::ceil(high - 0.5)));
        for (int y = first; y <= last; ++y) rowSteps[static_cast<size_t>(y)].push_back(static_cast<uint32_t>(i));
    }
    std::vector<Crossing> crossings;
    for (int y = 0; y < h; ++y) {
        // Inside is where the path winds round the pixel's middle.
        const double middle = y + 0.5;
        crossings.clear();
        for (const uint32_t i : rowSteps[static_cast<size_t>(y)]) {
            const OutlinePoint& a = path[i];
            const OutlinePoint& b = path[(i + 1) % n];
            // Half-open test: an end lying exactly on the middle line counts on one side only, so
            // a vertex there is counted once and a flat step is never counted.
            if ((a.y <= middle) == (b.y <= middle)) continue;
            // The crossing's x, found by linear interpolation between the step's ends.
            crossings.push_back({a.x + (middle - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
        }
        // Sorting by x lets the sweep below add up the winding from left to right.
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        size_t next = 0;
        int winding = 0;
        const int sy = y - offsetY;
        // Rows beyond the sharp picture read no photo, so their inside pixels take colour 0.
        const uint32_t* photo = sy >= 0 && sy < sharpPicture.height
                                    ? sharpPicture.pixels.data() + static_cast<size_t>(sy) * sharpPicture.width
                                    : nullptr;
        uint32_t* out = image->pixels.data() + static_cast<size_t>(y) * w;
        const float* near = distance.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            while (next < crossings.size() && crossings[next].x < x + 0.5) winding += crossings[next++].turn;
            // Coverage is 1 up to a distance of half - 0.5, 0 from half + 0.5, and linear between.
            // Example: at k = 4, half is 2, so d = 2.2 gives 0.3.
            const float stroke = std::clamp(half + 0.5f - near[x], 0.0f, 1.0f);
            if (winding != 0) {
                const int sx = x - offsetX;
                const uint32_t colour = photo && sx >= 0 && sx < sharpPicture.width ? photo[sx] & 0x00FFFFFFu : 0;
                // Inside, the pixel stays opaque and the inner half of the stroke is blended over
                // the picture.
                out[x] = 0xFF000000u | (stroke > 0 ? Mix(colour, OutlineRgb, stroke) : colour);
            } else {
                // Outside, the outline colour takes alpha from coverage, which smooths the outer
                // edge; far from the path the alpha is 0.
                out[x] = static_cast<uint32_t>(std::lround(stroke * 255.0f)) << 24 | OutlineRgb;
            }
        }
    }
    return image;
}

SharpImagePtr MakeSharpFramedPicture(const PictureData& sharpPicture, int scale) {
    CheckScale(scale);
    return Framed(sharpPicture, scale);
}

SharpImagePtr MakeSharpPreview(const PictureData& sharpPicture, int scale) {
    CheckScale(scale);
    // The preview size is chosen at board size (width and height divided by scale), then the
    // picture is resampled to that size times scale.
    const PreviewSize size = PreviewSizeFor(sharpPicture.width / scale, sharpPicture.height / scale);
    return Framed(ResamplePicture(sharpPicture, size.width * scale, size.height * scale), scale);
}

}  // namespace velmar
