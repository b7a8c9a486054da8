#include "puzzle/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmar {

namespace {

// The fill works on one byte per pixel: open, filled or border.
constexpr uint8_t kOpen = 0, kFilled = 1, kBorder = 2;

// std::fill of 32-bit words, four at a time (the compiler leaves it a loop).
void FillWords(uint32_t* p, size_t n, uint32_t value) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
#endif
    for (; i < n; ++i) p[i] = value;
}

// state[i] := kBorder where pixels[i] is the border colour, else kOpen.
void MarkBorder(uint8_t* state, const uint32_t* pixels, size_t count, uint32_t border) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi32(static_cast<int>(border));
    const __m128i two = _mm_set1_epi8(kBorder);
    auto eq = [&](size_t k) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k)), b);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_packs_epi32(eq(i), eq(i + 4));
        const __m128i high = _mm_packs_epi32(eq(i + 8), eq(i + 12));
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(low, high), two);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state + i), bytes);
    }
#endif
    for (; i < count; ++i) state[i] = pixels[i] == border ? kBorder : kOpen;
}

}  // namespace

Bitmap::Bitmap(int width, int height, uint32_t fill) {
    if (width < 0 || height < 0) throw std::invalid_argument("Bitmap size must not be negative");
    data_.width = width;
    data_.height = height;
    data_.pixels.assign(static_cast<size_t>(width) * height, fill);
}

Bitmap Bitmap::FromPicture(PictureData picture, UnusedByte unused) {
    Bitmap bitmap;
    if (picture.pixels.size() != static_cast<size_t>(std::max(picture.width, 0)) * std::max(picture.height, 0))
        throw std::invalid_argument("Picture pixels do not match its size");
    // Colour comparisons (outline, transparency) need the unused byte clear.
    if (unused == UnusedByte::MayBeSet)
        for (uint32_t& p : picture.pixels) p &= 0x00FFFFFFu;
    bitmap.data_ = std::move(picture);
    return bitmap;
}

Bitmap Bitmap::Window(const PictureData& source, int x, int y, int width, int height) {
    std::vector<uint8_t> noMap;
    return Window(source, x, y, width, height, 0, noMap, false);
}

Bitmap Bitmap::Window(const PictureData& source, int x, int y, int width, int height, uint32_t border,
                      std::vector<uint8_t>& borderMap) {
    Bitmap bitmap = Window(source, x, y, width, height, border, borderMap, true);
    bitmap.borderMap_ = &borderMap;
    bitmap.borderMapColour_ = border;
    return bitmap;
}

Bitmap Bitmap::Window(const PictureData& source, int x, int y, int width, int height, uint32_t border,
                      std::vector<uint8_t>& borderMap, bool mapBorder) {
    if (width < 0 || height < 0) throw std::invalid_argument("Bitmap size must not be negative");
    Bitmap bitmap;
    bitmap.data_.width = width;
    bitmap.data_.height = height;
    std::vector<uint32_t>& pixels = bitmap.data_.pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    if (mapBorder) borderMap.resize(static_cast<size_t>(width) * height);
    // The source's columns and rows that land inside the window.
    const int sx0 = std::max(0, -x), sx1 = std::max(sx0, std::min(source.width, width - x));
    const int sy0 = std::max(0, -y), sy1 = std::max(sy0, std::min(source.height, height - y));
    const size_t leftBlack = sx0 < sx1 ? static_cast<size_t>(x + sx0) : static_cast<size_t>(width);
    const size_t rightBlack = sx0 < sx1 ? static_cast<size_t>(width - (x + sx1)) : 0;
    for (int row = 0; row < height; ++row) {
        const int sy = row - y;
        if (sy < sy0 || sy >= sy1 || sx0 >= sx1) {
            pixels.insert(pixels.end(), static_cast<size_t>(width), 0u);
        } else {
            const uint32_t* from = source.pixels.data() + static_cast<size_t>(sy) * source.width;
            pixels.insert(pixels.end(), leftBlack, 0u);
            pixels.insert(pixels.end(), from + sx0, from + sx1);
            pixels.insert(pixels.end(), rightBlack, 0u);
        }
        // The row is still in the nearest cache: mapping it now saves the
        // fill a pass over the whole bitmap.
        if (mapBorder) {
            const size_t at = static_cast<size_t>(row) * width;
            MarkBorder(borderMap.data() + at, pixels.data() + at, static_cast<size_t>(width), border);
        }
    }
    return bitmap;
}

void Bitmap::MarkBorderPixel(int x, int y, uint32_t rgb) {
    (*borderMap_)[static_cast<size_t>(y) * data_.width + x] = rgb == borderMapColour_ ? kBorder : kOpen;
}

void Bitmap::Fill(uint32_t rgb) {
    borderMap_ = nullptr;
    FillWords(data_.pixels.data(), data_.pixels.size(), rgb);
}

void Bitmap::FillRect(int x1, int y1, int x2, int y2, uint32_t rgb) {
    borderMap_ = nullptr;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, Width());
    y2 = std::min(y2, Height());
    for (int y = y1; y < y2; ++y) std::fill(Row(y) + x1, Row(y) + std::max(x1, x2), rgb);
}

void Bitmap::Draw(int x, int y, const Bitmap& source) { Draw(x, y, source.data_); }

void Bitmap::Draw(int x, int y, const PictureData& source) {
    borderMap_ = nullptr;
    if (&source == &data_) return;
    const int sx0 = std::max(0, -x);
    const int sy0 = std::max(0, -y);
    const int sx1 = std::min(source.width, Width() - x);
    const int sy1 = std::min(source.height, Height() - y);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    for (int sy = sy0; sy < sy1; ++sy) {
        const uint32_t* from = source.pixels.data() + static_cast<size_t>(sy) * source.width;
        std::copy(from + sx0, from + sx1, Row(sy + y) + x + sx0);
    }
}

namespace {

// For each target cell along one axis: the source cells it covers, each with
// the share of the target cell that it fills.
struct Tap {
    int source;
    float weight;
};

std::vector<std::vector<Tap>> AreaTaps(int sourceLength, int targetLength) {
    std::vector<std::vector<Tap>> taps(targetLength);
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int t = 0; t < targetLength; ++t) {
        const double from = t * scale;
        const double to = (t + 1) * scale;
        int s = static_cast<int>(std::floor(from));
        for (; s < sourceLength && s < to; ++s) {
            const double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
            if (overlap > 1e-9) taps[t].push_back({s, static_cast<float>(overlap / scale)});
        }
        if (taps[t].empty()) taps[t].push_back({std::min(sourceLength - 1, std::max(0, s - 1)), 1.0f});
    }
    return taps;
}

double WrapAngle(double angle) {
    angle = std::fmod(angle, 2.0 * M_PI);
    return angle < 0 ? angle + 2.0 * M_PI : angle;
}

// Whether the pixel square [px, px+1] x [py, py+1] (relative to the centre)
// meets the wedge that runs anticlockwise from `start` through `sweep`: a
// ray that passes through a pixel of the ring takes that pixel, so the arc
// reaches all the way to the lines that end at it.
bool InWedge(double px, double py, double start, double sweep) {
    auto angle = [](double x, double y) { return std::atan2(-y, x); };
    const double middle = angle(px + 0.5, py + 0.5);
    const double offset = WrapAngle(middle - start);
    double low = 0, high = 0;
    for (double cornerY : {py, py + 1})
        for (double cornerX : {px, px + 1}) {
            if (cornerX == 0 && cornerY == 0) return true;  // the centre's own pixel
            double d = WrapAngle(angle(cornerX, cornerY) - middle);
            if (d > M_PI) d -= 2.0 * M_PI;
            low = std::min(low, d);
            high = std::max(high, d);
        }
    const double eps = 1e-9;
    return (offset + low <= sweep + eps && offset + high >= -eps) ||
           (offset + low <= 2.0 * M_PI + sweep + eps && offset + high >= 2.0 * M_PI - eps);
}

}  // namespace

namespace {

// One pixel's channels as four float lanes: blue, green, red and the unused
// byte. Each lane goes through exactly the float steps a channel of its own
// would (convert, multiply by the tap's weight, add), so the filter gives the
// same sums whether it runs four lanes at a time or one channel at a time.
#if defined(__SSE2__)
using Lanes = __m128;
inline Lanes ZeroLanes() { return _mm_setzero_ps(); }
inline Lanes PixelLanes(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(p));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}
inline Lanes AddWeighted(Lanes sum, float weight, Lanes v) {
    return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weight), v));
}
inline Lanes LoadLanes(const float* p) { return _mm_loadu_ps(p); }
inline void StoreLanes(float* p, Lanes v) { _mm_storeu_ps(p, v); }
#else
struct Lanes {
    float v[4];
};
inline Lanes ZeroLanes() { return Lanes{{0, 0, 0, 0}}; }
inline Lanes PixelLanes(uint32_t p) {
    return Lanes{{static_cast<float>(p & 0xFF), static_cast<float>((p >> 8) & 0xFF),
                  static_cast<float>((p >> 16) & 0xFF), static_cast<float>(p >> 24)}};
}
inline Lanes AddWeighted(Lanes sum, float weight, Lanes v) {
    for (int k = 0; k < 4; ++k) sum.v[k] += weight * v.v[k];
    return sum;
}
inline Lanes LoadLanes(const float* p) { return Lanes{{p[0], p[1], p[2], p[3]}}; }
inline void StoreLanes(float* p, Lanes v) {
    for (int k = 0; k < 4; ++k) p[k] = v.v[k];
}
#endif

// The wedge again, by its two rays (y upwards) instead of angles. The
// coordinates are multiples of a half, so every product below is exact.
struct Wedge {
    double sx, sy;  // the start ray
    double ex, ey;  // the end ray
    bool reflex;    // sweeps more than half a turn

    // Whether the pixel square [px, px+1] x [py, py+1] (y downwards) holds
    // the centre or may touch a ray: a superset of the squares where the
    // wedge's edge passes, which the angle test settles.
    bool Borders(double px, double py) const {
        if (px <= 0 && px + 1 >= 0 && py <= 0 && py + 1 >= 0) return true;
        return MayTouch(px, py, sx, sy) || MayTouch(px, py, ex, ey);
    }
    static bool MayTouch(double px, double py, double dx, double dy) {
        double low = 0, high = 0, reach = 0;
        bool first = true;
        for (double cornerY : {py, py + 1})
            for (double cornerX : {px, px + 1}) {
                const double x = cornerX, y = -cornerY;
                const double cross = dx * y - dy * x;
                const double along = dx * x + dy * y;
                low = first ? cross : std::min(low, cross);
                high = first ? cross : std::max(high, cross);
                reach = first ? along : std::max(reach, along);
                first = false;
            }
        return low <= 0 && high >= 0 && reach >= 0;
    }
    // Whether the square's middle lies in the wedge; for a square that no
    // ray touches, the whole square does or none of it.
    bool HoldsMiddle(double px, double py) const {
        const double x = px + 0.5, y = -(py + 0.5);
        const double fromStart = sx * y - sy * x;  // > 0: anticlockwise of the start ray
        const double toEnd = x * ey - y * ex;      // > 0: clockwise of the end ray
        return reflex ? !(fromStart < 0 && toEnd < 0) : fromStart > 0 && toEnd > 0;
    }
};

}  // namespace

void Bitmap::StretchDraw(int x1, int y1, int x2, int y2, const PictureData& source) {
    borderMap_ = nullptr;
    const int tw = x2 - x1;
    const int th = y2 - y1;
    if (tw <= 0 || th <= 0 || source.Empty()) return;
    const auto columns = AreaTaps(source.width, tw);
    const auto rows = AreaTaps(source.height, th);

    // Across first, into source height x target width pixels of four lanes.
    // Only the source rows some target row reads are filtered.
    std::vector<uint8_t> rowUsed(static_cast<size_t>(source.height), 0);
    for (int ty = 0; ty < th; ++ty) {
        if (y1 + ty < 0 || y1 + ty >= Height()) continue;
        for (const Tap& tap : rows[ty]) rowUsed[static_cast<size_t>(tap.source)] = 1;
    }
    std::vector<float> across(static_cast<size_t>(source.height) * tw * 4);
    for (int sy = 0; sy < source.height; ++sy) {
        if (!rowUsed[static_cast<size_t>(sy)]) continue;
        const uint32_t* line = source.pixels.data() + static_cast<size_t>(sy) * source.width;
        float* out = across.data() + static_cast<size_t>(sy) * tw * 4;
        for (int tx = 0; tx < tw; ++tx) {
            Lanes sum = ZeroLanes();
            for (const Tap& tap : columns[tx]) sum = AddWeighted(sum, tap.weight, PixelLanes(line[tap.source]));
            StoreLanes(out + tx * 4, sum);
        }
    }
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int ty = 0; ty < th; ++ty) {
        const int y = y1 + ty;
        if (y < 0 || y >= Height()) continue;
        for (int tx = 0; tx < tw; ++tx) {
            const int x = x1 + tx;
            if (x < 0 || x >= Width()) continue;
            Lanes sum = ZeroLanes();
            for (const Tap& tap : rows[ty])
                sum = AddWeighted(sum, tap.weight,
                                  LoadLanes(across.data() + (static_cast<size_t>(tap.source) * tw + tx) * 4));
            float bgrx[4];
            StoreLanes(bgrx, sum);
            Row(y)[x] = (channel(bgrx[2]) << 16) | (channel(bgrx[1]) << 8) | channel(bgrx[0]);
        }
    }
}

void Bitmap::LineTo(int x, int y) {
    // Integer line stepping; the end point itself is left for the next line.
    int cx = penX_;
    int cy = penY_;
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    int err = dx + dy;
    while (cx != x || cy != y) {
        SetPixel(cx, cy, penColor_);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
    penX_ = x;
    penY_ = y;
}

void Bitmap::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0) return;

    // Pixel (i, j) covers [i, i+1) x [j, j+1); the ellipse fills the box
    // [x1, x2] x [y1, y2]. Each row holds a run of pixels whose centres lie
    // inside; the middle row(s) reach the box's sides and every row has at
    // least its middle pixel(s), so the shape spans exactly the box.
    const double a = w / 2.0;
    const double b = h / 2.0;
    const double cx = x1 + a;
    const double cy = y1 + b;
    std::vector<int> left(h), right(h);
    for (int j = 0; j < h; ++j) {
        const double v = (y1 + j + 0.5 - cy) / b;
        double half = std::fabs(y1 + j + 0.5 - cy) <= 0.5 ? a : a * std::sqrt(std::max(0.0, 1.0 - v * v));
        half = std::max(half, 0.5);
        left[j] = std::max(x1, static_cast<int>(std::ceil(cx - half - 0.5)));
        right[j] = std::min(x2 - 1, static_cast<int>(std::floor(cx + half - 0.5)));
        if (left[j] > right[j]) left[j] = right[j] = static_cast<int>(std::floor(cx));
    }

    // The outline is every filled pixel with a side neighbour outside the
    // shape: a ring that a 4-way fill cannot cross. Of it the arc keeps the
    // pixels whose direction from the centre lies anticlockwise between the
    // two rays (y grows downwards, so angles use -y).
    const double start = std::atan2(-(y3 + 0.5 - cy), x3 + 0.5 - cx);
    const double end = std::atan2(-(y4 + 0.5 - cy), x4 + 0.5 - cx);
    const double sweep = WrapAngle(end - start);
    const bool whole = sweep < 1e-12;
    const Wedge wedge{x3 + 0.5 - cx, -(y3 + 0.5 - cy), x4 + 0.5 - cx, -(y4 + 0.5 - cy), sweep > M_PI};
    const bool raysHaveLength = (wedge.sx != 0 || wedge.sy != 0) && (wedge.ex != 0 || wedge.ey != 0);
    for (int j = 0; j < h; ++j) {
        const int above = j > 0 ? j - 1 : -1;
        const int below = j + 1 < h ? j + 1 : -1;
        // The pixels between innerLeft and innerRight have filled neighbours
        // on all four sides; the row's outline is what lies outside them.
        int innerLeft = right[j] + 1, innerRight = right[j];
        if (above >= 0 && below >= 0) {
            innerLeft = std::max({left[j] + 1, left[above], left[below]});
            innerRight = std::min({right[j] - 1, right[above], right[below]});
        }
        for (int i = left[j]; i <= right[j]; ++i) {
            if (i == innerLeft && innerLeft <= innerRight) i = innerRight + 1;
            if (i > right[j]) break;
            if (!whole) {
                const double px = i - cx, py = y1 + j - cy;
                // Only pixels the rays run through need the angles worked out;
                // every other pixel lies wholly on one side, as its middle does.
                const bool inside = raysHaveLength && !wedge.Borders(px, py) ? wedge.HoldsMiddle(px, py)
                                                                             : InWedge(px, py, start, sweep);
                if (!inside) continue;
            }
            SetPixel(i, y1 + j, penColor_);
        }
    }
}

namespace {

// Runs are found a machine word (eight pixels) at a time, since the fill
// covers most of a piece's bitmap and its rows are long stretches of one kind.

uint64_t LoadWord(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether any byte of v is zero.
bool HasZeroByte(uint64_t v) { return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0; }

// The first open pixel in [from, to), or to.
int NextOpen(const uint8_t* row, int from, int to) {
    while (from < to && (reinterpret_cast<uintptr_t>(row + from) & 7) != 0) {
        if (row[from] == kOpen) return from;
        ++from;
    }
    while (from + 8 <= to && !HasZeroByte(LoadWord(row + from))) from += 8;
    while (from < to && row[from] != kOpen) ++from;
    return from;
}

// The first pixel in [from, to) that is not open, or to.
int NextClosed(const uint8_t* row, int from, int to) {
    while (from < to && (reinterpret_cast<uintptr_t>(row + from) & 7) != 0) {
        if (row[from] != kOpen) return from;
        ++from;
    }
    while (from + 8 <= to && LoadWord(row + from) == 0) from += 8;
    while (from < to && row[from] == kOpen) ++from;
    return from;
}

}  // namespace

void Bitmap::FloodFill(int x, int y, uint32_t border, uint32_t fill, std::vector<uint8_t>* reached) {
    std::vector<uint8_t> ownMask;
    std::vector<uint8_t>& mask = reached ? *reached : ownMask;
    const bool mapped = borderMap_ == reached && reached != nullptr && borderMapColour_ == border;
    borderMap_ = nullptr;
    const int w = Width();
    const int h = Height();
    const size_t count = static_cast<size_t>(w) * h;
    if (!Contains(x, y) || Pixel(x, y) == border) {
        mask.assign(count, 0);
        return;
    }
    uint32_t* pixels = data_.pixels.data();
    if (!mapped) {
        mask.resize(count);
        MarkBorder(mask.data(), pixels, count, border);
    }
    uint8_t* state = mask.data();

    std::vector<std::pair<int, int>> seeds;
    seeds.emplace_back(x, y);
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        const size_t rowStart = static_cast<size_t>(sy) * w;
        uint8_t* row = state + rowStart;
        if (row[sx] != kOpen) continue;
        int lx = sx;
        while (lx > 0 && row[lx - 1] == kOpen) --lx;
        const int rx = NextClosed(row, sx + 1, w) - 1;
        std::memset(row + lx, kFilled, static_cast<size_t>(rx - lx + 1));
        FillWords(pixels + rowStart + lx, static_cast<size_t>(rx - lx + 1), fill);
        // A seed for every run of open pixels beside the span, above and below.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            const uint8_t* neighbour = state + static_cast<size_t>(ny) * w;
            int i = lx;
            while (true) {
                i = NextOpen(neighbour, i, rx + 1);
                if (i > rx) break;
                seeds.emplace_back(i, ny);
                i = NextClosed(neighbour, i + 1, rx + 1);
            }
        }
    }
    // Border pixels read as not reached.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v = LoadWord(state + i);
        v &= 0x0101010101010101ull;
        std::memcpy(state + i, &v, sizeof v);
    }
    for (; i < count; ++i) state[i] &= kFilled;
}

}  // namespace velmar
