/*
 * Records each drawing call made on the back buffer as a Call scaled by k, then at the end of each
 * frame repaints only the changed areas of a 24-bit frame k times the board's size. Ran builds the
 * Calls into current_: each source is resolved to its twin or to a bilinear upscale kept in
 * scaled_, text to a mask kept in texts_, and keyed coverage to an answer kept in solids_.
 * FrameFinished compares current_ with last_ from each list's last whole-frame call on, merges the
 * differing bounds into at most eight disjoint rectangles, and replays the calls inside each one.
 * When the board is drawn over itself or changed directly, the whole board is scaled up instead.
 * Forget then empties current_ and prunes the caches.
 */
#include "display/SharpFrame.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/Color565.h"
#include "display/DXDraw.h"

namespace velmar {

namespace {

// Board rectangle to frame pixels; {1,2,5,6} at k=3 becomes {3,6,15,18}.
constexpr TRect Scaled(const TRect& r, int k) { return TRect{r.Left * k, r.Top * k, r.Right * k, r.Bottom * k}; }

// The 8-bit channel at shift: 16 is red, 8 green, 0 blue.
inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// s over d with weight w / 255 per channel.
inline uint32_t Mix(uint32_t s, uint32_t d, int w) {
    // Adding 127 before dividing by 255 rounds to nearest: channels 200 over 100 at w=128 give
    // (25600+12700+127)/255 = 150.
    const int inv = 255 - w;
    const auto one = [&](int shift) {
        return static_cast<uint32_t>((Channel(s, shift) * w + Channel(d, shift) * inv + 127) / 255) << shift;
    };
    // Only the three colour channels are set, so the result's alpha byte is always zero.
    return one(16) | one(8) | one(0);
}

// Puts a pixel of a twin (0xAARRGGBB) on the frame. transparent: blended by
// its coverage; otherwise the uncovered share shows the key's colour, as the
// board's own copy shows the key. alpha is the call's weight.
inline void Put(uint32_t& d, uint32_t px, bool transparent, uint32_t keyRgb, int alpha) {
    // a is the share of the pixel the twin covers, 0..255.
    const int a = static_cast<int>(px >> 24);
    int w = alpha;
    uint32_t colour = px & 0xFFFFFF;
    if (transparent) {
        // Coverage times the call's weight, rounded; a=128 at alpha 255 gives (32640+127)/255 =
        // 128, and a=255 keeps alpha exactly.
        w = a == 255 ? alpha : (a * alpha + 127) / 255;
    } else if (a != 255) {
        // Not transparent: a partly covered pixel leans toward the key's colour by its uncovered
        // share, and the call's weight stays whole.
        colour = Mix(colour, keyRgb, a);
    }
    // A fully uncovered transparent pixel, or a call of weight 0, leaves the frame untouched.
    if (w <= 0) return;
    d = w >= 255 ? colour : Mix(colour, d, w);
}

// One row of a twin put on the frame at full weight. Four pixels at a time:
// runs wholly covered (the inside of a piece) are stored as they are and,
// with transparent, runs wholly uncovered (the corners around it) skipped.
void CopyRow(uint32_t* d, const uint32_t* s, int n, bool transparent, uint32_t keyRgb) {
    int i = 0;
#if defined(__SSE2__)
    // Masks for the alpha byte and for the colour bytes, repeated in all four 32-bit lanes.
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_and_si128(px, alphaBits);
        // The 32-bit compare sets a lane to all ones where alpha is 255, and movemask turns that
        // into 16 bits, so 0xFFFF means all four pixels are fully covered.
        const int full = _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits));
        if (full == 0xFFFF) {
            // Storing with the alpha byte cleared matches what Put stores at weight 255.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(px, colourBits));
            continue;
        }
        // Four uncovered pixels in a transparent draw would each return early in Put. A
        // non-transparent draw must still paint the key's colour there, so it is not skipped.
        if (transparent && _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF) continue;
        // Mixed runs fall back to Put one pixel at a time.
        for (int j = i; j < i + 4; ++j) Put(d[j], s[j], transparent, keyRgb, 255);
    }
#endif
    // Handles the leftover pixels when n is not a multiple of four, or the whole row without SSE2.
    for (; i < n; ++i) Put(d[i], s[i], transparent, keyRgb, 255);
}

// Bilinear taps for output positions of phase p (0..k-1) within one board
// pixel: the left tap's offset from that pixel and the right tap's weight
// out of 256.
struct Taps {
    // One entry per phase, so k must not exceed MaxRenderScale.
    int offset[MaxRenderScale];
    int weight[MaxRenderScale];
};

Taps TapsFor(int k) {
    Taps t{};
    for (int p = 0; p < k; ++p) {
        // Centre of output pixel p in board pixels, less the half pixel.
        const int num = 2 * p + 1 - k;  // (p + 0.5) / k - 0.5 = num / (2k)
        // A negative centre lies between the board pixel to the left and this one, so the left tap
        // is one pixel back.
        const int base = num < 0 ? -1 : 0;
        t.offset[p] = base;
        // With k=2, p=0 gives num=-1 and weight (3*256+2)/4 = 192, so the left tap (pixel -1) gets
        // 64 and pixel 0 gets 192. p=1 gives 64 for pixel +1. The +k rounds to nearest.
        t.weight[p] = ((num - base * 2 * k) * 256 + k) / (2 * k);
    }
    return t;
}

// A premultiplied bilinear sample of a twin at (u, v) in 1/256 pixels,
// clamped to the rectangle lim.
uint32_t Sample(const SharpImage& img, int u256, int v256, const TRect& lim) {
    // An arithmetic shift floors, so u=-128 gives pixel -1 with fraction 128.
    const int x0f = u256 >> 8, y0f = v256 >> 8;
    const int fx = u256 & 0xFF, fy = v256 & 0xFF;
    // Taps are clamped to the call's own source rectangle, so art beside it in the twin never
    // bleeds in.
    const int xs[2] = {std::clamp(x0f, lim.Left, lim.Right - 1), std::clamp(x0f + 1, lim.Left, lim.Right - 1)};
    const int ys[2] = {std::clamp(y0f, lim.Top, lim.Bottom - 1), std::clamp(y0f + 1, lim.Top, lim.Bottom - 1)};
    const int wx[2] = {256 - fx, fx}, wy[2] = {256 - fy, fy};
    int64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const uint32_t px = img.At(xs[i], ys[j]);
            // Each tap's weight is its bilinear share (both factors out of 256) times its alpha,
            // so uncovered taps add nothing to the colour.
            const int64_t wa = static_cast<int64_t>(wx[i]) * wy[j] * static_cast<int64_t>(px >> 24);
            sa += wa;
            sr += wa * Channel(px, 16);
            sg += wa * Channel(px, 8);
            sb += wa * Channel(px, 0);
        }
    // All four taps uncovered: fully transparent.
    if (sa == 0) return 0;
    // sa is out of 65536 times 255, so a rounded shift by 16 brings alpha back to 0..255.
    const uint32_t a = static_cast<uint32_t>((sa + 32768) >> 16);
    // Dividing by sa, rounded, takes the alpha weighting back out, so the colour returned is not
    // premultiplied.
    const auto c = [&](int64_t v) { return static_cast<uint32_t>((v + sa / 2) / sa); };
    return (a << 24) | (c(sr) << 16) | (c(sg) << 8) | c(sb);
}

}  // namespace

SharpImage ScaleUpSurface(const uint16_t* pixels, int width, int height, int pitchPixels, int scale, bool keyed,
                          uint16_t key) {
    SharpImage out;
    out.scale = scale;
    // Non-positive sizes or a scale below 1 give an empty image that still carries the scale.
    if (width <= 0 || height <= 0 || scale < 1) return out;
    out.width = width * scale;
    out.height = height * scale;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // The board pixels as colour and coverage (the key covers nothing).
    std::vector<uint32_t> colour(static_cast<size_t>(width) * height);
    std::vector<uint8_t> cover(colour.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // pitchPixels is the source's row stride, counted in pixels.
            const uint16_t p = pixels[static_cast<size_t>(y) * pitchPixels + x];
            const size_t i = static_cast<size_t>(y) * width + x;
            // Without keyed every pixel counts as covered; FrameFinished relies on this for the
            // board itself.
            const bool in = !keyed || p != key;
            colour[i] = in ? Rgb565ToRgb(p) : 0;
            cover[i] = in ? 255 : 0;
        }
    const Taps taps = TapsFor(scale);
    for (int oy = 0; oy < out.height; ++oy) {
        // by is the board row and py the phase within it. At scale 2, oy=0 has offset -1, so y0 is
        // clamped to 0 and the border row is repeated.
        const int by = oy / scale, py = oy % scale;
        const int y0 = std::clamp(by + taps.offset[py], 0, height - 1);
        const int y1 = std::clamp(by + taps.offset[py] + 1, 0, height - 1);
        const int wy1 = taps.weight[py], wy0 = 256 - wy1;
        uint32_t* row = out.pixels.data() + static_cast<size_t>(oy) * out.width;
        for (int ox = 0; ox < out.width; ++ox) {
            const int bx = ox / scale, px = ox % scale;
            const int x0 = std::clamp(bx + taps.offset[px], 0, width - 1);
            const int x1 = std::clamp(bx + taps.offset[px] + 1, 0, width - 1);
            const int wx1 = taps.weight[px], wx0 = 256 - wx1;
            const size_t idx[4] = {static_cast<size_t>(y0) * width + x0, static_cast<size_t>(y0) * width + x1,
                                   static_cast<size_t>(y1) * width + x0, static_cast<size_t>(y1) * width + x1};
            // The four weights always sum to 65536.
            const int w[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
            int64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int t = 0; t < 4; ++t) {
                // Weighted by coverage, so a key neighbour lowers alpha but not the colour. At k=2
                // with a covered pixel weighted 192 and a key pixel weighted 64 across, alpha is
                // (192*256*255+32768)>>16 = 191, and the colour stays the covered pixel's.
                const int64_t wa = static_cast<int64_t>(w[t]) * cover[idx[t]];
                sa += wa;
                sr += wa * Channel(colour[idx[t]], 16);
                sg += wa * Channel(colour[idx[t]], 8);
                sb += wa * Channel(colour[idx[t]], 0);
            }
            // Every tap on the key: the output pixel is left transparent.
            if (sa == 0) {
                row[ox] = 0;
                continue;
            }
            const uint32_t a = static_cast<uint32_t>((sa + 32768) >> 16);
            const auto c = [&](int64_t v) { return static_cast<uint32_t>((v + sa / 2) / sa); };
            row[ox] = (a << 24) | (c(sr) << 16) | (c(sg) << 8) | c(sb);
        }
    }
    return out;
}

// The scale is clamped to 1..MaxRenderScale before the frame size is derived from it.
SharpFrame::SharpFrame(TDXDraw& display, TDirectDrawSurface& backBuffer, int scale)
    : display_(display),
      backBuffer_(backBuffer),
      scale_(std::clamp(scale, 1, MaxRenderScale)),
      width_(backBuffer.Width() * scale_),
      height_(backBuffer.Height() * scale_),
      pixels_(static_cast<size_t>(width_) * height_, 0) {
    // Registers so that the back buffer reports each call, direct change and frame end here; the
    // destructor unregisters.
    backBuffer_.SetDrawWatcher(this);
}

SharpFrame::~SharpFrame() { backBuffer_.SetDrawWatcher(nullptr); }

std::vector<SharpFrame::Untwinned> SharpFrame::UntwinnedSources() const {
    std::vector<Untwinned> out;
    // Entries come out ordered by surface address.
    for (const auto& [source, entry] : untwinned_) out.push_back(entry);
    return out;
}

SharpImagePtr SharpFrame::SourceImage(const TDirectDrawSurface& source, uint16_t key) {
    // A twin at this scale is always used when there is one, and it bypasses the scaled_ cache.
    if (SharpImagePtr twin = source.SharedTwin(scale_)) return twin;
    // Recorded for every untwinned draw; Forget never prunes this list.
    untwinned_[&source] = Untwinned{&source, source.Width(), source.Height()};
    ScaledSource& kept = scaled_[&source];
    // Scaled again when there is no image yet, when the stamp is 0 (treated as unknown), when the
    // stamp moved, or when a different key is asked for.
    if (!kept.image || kept.stamp == 0 || kept.stamp != source.Stamp() || kept.key != key) {
        kept.image = std::make_shared<const SharpImage>(
            ScaleUpSurface(source.Pixels(), source.Width(), source.Height(), source.PitchPixels(), scale_, true, key));
        kept.stamp = source.Stamp();
        kept.key = key;
    }
    // Lets Forget tell which upscales are still in use.
    kept.usedInFrame = frameNumber_;
    return kept.image;
}

std::shared_ptr<const TextMask> SharpFrame::TextAt(const DrawCommand& command) {
    auto found = fonts_.find(command.font);
    // The scaled font is looked up once per font; a null answer is kept as well, so that font's
    // text is dropped every time.
    if (found == fonts_.end()) found = fonts_.emplace(command.font, display_.ScaledFont(command.font, scale_)).first;
    Font* font = found->second;
    if (font == nullptr) return nullptr;
    KeptText& kept = texts_[TextKey{font, command.text}];
    // Each font and string is rendered only once while its entry lasts.
    if (!kept.mask) kept.mask = std::make_shared<const TextMask>(font->Render(command.text));
    kept.usedInFrame = frameNumber_;
    const TextMask& mask = *kept.mask;
    // A mask with no size, or with too little coverage data, is refused, and Ran then drops the
    // call.
    if (mask.width <= 0 || mask.height <= 0 || mask.coverage.size() < static_cast<size_t>(mask.width) * mask.height)
        return nullptr;
    return kept.mask;
}

bool SharpFrame::Solid(const SharpImagePtr& image, const TRect& src) {
    // Keyed by address and rectangle, so the weak pointer below detects another image that now
    // sits at the same address.
    KeptSolid& kept = solids_[SolidKey{image.get(), src.Left, src.Top, src.Right, src.Bottom}];
    kept.usedInFrame = frameNumber_;
    // The kept answer is used only when the entry still points at this very image.
    if (kept.image.lock() == image) return kept.solid;
    kept.image = image;
    kept.solid = true;
    // The rectangle is clipped to the twin; an empty result counts as solid.
    const TRect r = IntersectRect(src, TRect{0, 0, image->width, image->height});
    for (int y = r.Top; y < r.Bottom && kept.solid; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if ((image->At(x, y) >> 24) != 255) {
                kept.solid = false;
                break;
            }
    return kept.solid;
}

void SharpFrame::Ran(const DrawCommand& command) {
    // Once direct, the remaining calls of this frame are ignored.
    if (direct_) return;  // this frame is taken from the board's pixels at its end
    const int k = scale_;
    const TRect frame{0, 0, width_, height_};
    Call call;
    call.command = command;
    switch (command.kind) {
    case DrawCommand::Kind::Fill:
        call.dest = frame;
        call.opaque = true;
        break;
    case DrawCommand::Kind::FillRect:
        call.dest = Scaled(command.dest, k);
        call.opaque = true;
        break;
    case DrawCommand::Kind::Draw:
    case DrawCommand::Kind::DrawAlpha: {
        // Drawing the back buffer onto itself reads pixels that no Call reproduces.
        if (command.source == &backBuffer_) {
            // The board drawn over itself: only its pixels know the result.
            direct_ = true;
            return;
        }
        const TDirectDrawSurface& source = *command.source;
        // The source rectangle is clipped to the surface before use.
        const TRect src = IntersectRect(command.sourceRect, source.ClientRect());
        if (src.Empty()) return;
        if (command.kind == DrawCommand::Kind::Draw) {
            // Draw copies at 1:1, so dest shifts by whatever clipping cut off: sourceRect.Left -3
            // with dest.Left 10 clips to src.Left 0 and lands at x=13.
            const int x = command.dest.Left + src.Left - command.sourceRect.Left;
            const int y = command.dest.Top + src.Top - command.sourceRect.Top;
            call.dest = Scaled(Bounds(x, y, src.Width(), src.Height()), k);
        } else {
            if (command.dest.Empty()) return;
            // DrawAlpha stretches the source into its own dest rectangle.
            call.dest = Scaled(command.dest, k);
        }
        call.src = Scaled(src, k);
        call.image = SourceImage(source, command.pixel);
        // Opaque needs full weight and, when keyed, a source rectangle that is fully covered in
        // the twin.
        call.opaque = command.alpha >= 255 && (!command.transparent || Solid(call.image, call.src));
        break;
    }
    case DrawCommand::Kind::Text:
        call.mask = TextAt(command);
        if (!call.mask) return;
        // The mask is already k times larger, so only the origin is scaled.
        call.dest = Bounds(command.dest.Left * k, command.dest.Top * k, call.mask->width, call.mask->height);
        // Only a solid brush paints every pixel of the mask's bounds.
        call.opaque = command.solidBrush;
        break;
    }
    // Calls wholly off the frame are dropped, so they take no part in the comparison between
    // frames.
    call.bounds = IntersectRect(call.dest, frame);
    if (call.bounds.Empty()) return;
    call.full = call.opaque && call.bounds == frame;
    current_.push_back(std::move(call));
}

void SharpFrame::DrawCall(const Call& call, const TRect& clip, uint32_t* frame) {
    const TRect r = IntersectRect(call.bounds, clip);
    if (r.Empty()) return;
    // Counts the whole clipped area, including pixels that Put or CopyRow leave alone.
    drawnBytes_ += static_cast<uint64_t>(r.Width()) * r.Height() * sizeof(uint32_t);
    const DrawCommand& c = call.command;
    const auto row = [&](int y) { return frame + static_cast<size_t>(y) * width_; };
    switch (c.kind) {
    case DrawCommand::Kind::Fill:
    case DrawCommand::Kind::FillRect: {
        const uint32_t colour = Rgb565ToRgb(c.pixel);
        for (int y = r.Top; y < r.Bottom; ++y) std::fill(row(y) + r.Left, row(y) + r.Right, colour);
        break;
    }
    case DrawCommand::Kind::Draw:
    case DrawCommand::Kind::DrawAlpha: {
        const SharpImage& img = *call.image;
        const uint32_t keyRgb = Rgb565ToRgb(c.pixel);
        // Draw always goes at full weight; only DrawAlpha uses the command's alpha.
        const int alpha = c.kind == DrawCommand::Kind::Draw ? 255 : c.alpha;
        if (call.dest.Width() == call.src.Width() && call.dest.Height() == call.src.Height()) {
            for (int y = r.Top; y < r.Bottom; ++y) {
                // s is offset so that s[x] lines up with frame x: with src.Left 8 and dest.Left
                // 20, s[20] is twin column 8.
                const uint32_t* s = img.pixels.data() +
                                    static_cast<size_t>(call.src.Top + y - call.dest.Top) * img.width + call.src.Left -
                                    call.dest.Left;
                uint32_t* d = row(y);
                if (alpha == 255) {
                    CopyRow(d + r.Left, s + r.Left, r.Width(), c.transparent, keyRgb);
                    continue;
                }
                for (int x = r.Left; x < r.Right; ++x) Put(d[x], s[x], c.transparent, keyRgb, alpha);
            }
            break;
        }
        // Stretched: each frame pixel's centre mapped into the source's rectangle.
        for (int y = r.Top; y < r.Bottom; ++y) {
            // The centre of frame row y is mapped into the source, less half a pixel, in 1/256
            // pixels. For 10 source rows stretched to 20, the first row gives 2560/40 - 128 = -64,
            // which Sample clamps to src.
            const int64_t v = (static_cast<int64_t>(2 * (y - call.dest.Top) + 1) * call.src.Height() * 256) /
                                  (2 * call.dest.Height()) -
                              128 + call.src.Top * 256;
            uint32_t* d = row(y);
            for (int x = r.Left; x < r.Right; ++x) {
                const int64_t u = (static_cast<int64_t>(2 * (x - call.dest.Left) + 1) * call.src.Width() * 256) /
                                      (2 * call.dest.Width()) -
                                  128 + call.src.Left * 256;
                // Sampling is limited to call.src, so stretched edges never reach outside the
                // source rectangle.
                Put(d[x], Sample(img, static_cast<int>(u), static_cast<int>(v), call.src), c.transparent, keyRgb,
                    alpha);
            }
        }
        break;
    }
    case DrawCommand::Kind::Text: {
        const TextMask& mask = *call.mask;
        if (c.solidBrush) {
            const uint32_t brush = ColorToRgb(c.brushColor);
            // The brush fills the clipped mask bounds before the ink goes on.
            for (int y = r.Top; y < r.Bottom; ++y) std::fill(row(y) + r.Left, row(y) + r.Right, brush);
        }
        const uint32_t ink = ColorToRgb(c.inkColor);
        for (int y = r.Top; y < r.Bottom; ++y) {
            const uint8_t* cov =
                mask.coverage.data() + static_cast<size_t>(y - call.dest.Top) * mask.width - call.dest.Left;
            uint32_t* d = row(y);
            for (int x = r.Left; x < r.Right; ++x) {
                const int a = cov[x];
                if (a == 0) continue;
                // Partial coverage blends the ink over what is already there.
                d[x] = a == 255 ? ink : Mix(ink, d[x], a);
            }
        }
        break;
    }
    }
}

void SharpFrame::DrawAll(const std::vector<Call>& calls, size_t from, const TRect& clip, uint32_t* frame) {
    // Calls are replayed in their original order, so later ones land on top.
    for (size_t i = from; i < calls.size(); ++i)
        if (RectsOverlap(calls[i].bounds, clip)) DrawCall(calls[i], clip, frame);
}

namespace {

// The last call that paints the whole frame whatever lay beneath: nothing
// drawn before it shows (0 when there is none).
template <typename Calls>
size_t GroundOf(const Calls& calls) {
    // Searches backwards; 0 stands both for call 0 being full and for none, and either way replay
    // starts at the first call.
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].full) return i;
    return 0;
}

// The rectangles together hold every pixel of the frame.
bool CoverFrame(const std::vector<TRect>& rects, const TRect& frame) {
    // Every rectangle's top and bottom become band edges, so no rectangle ever ends partway
    // through a band.
    std::vector<int> edges{frame.Top, frame.Bottom};
    for (const TRect& r : rects) {
        edges.push_back(std::clamp(r.Top, frame.Top, frame.Bottom));
        edges.push_back(std::clamp(r.Bottom, frame.Top, frame.Bottom));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int, int>> spans;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        // Each band between two edges is crossed whole or not at all.
        const int top = edges[e], bottom = edges[e + 1];
        spans.clear();
        for (const TRect& r : rects)
            if (r.Top <= top && r.Bottom >= bottom) spans.emplace_back(r.Left, r.Right);
        std::sort(spans.begin(), spans.end());
        int reached = frame.Left;
        // Spans sorted by left edge extend the reach. [0,60) and [50,100) reach 100; [0,40) and
        // [50,100) stop at the gap at 40.
        for (const auto& [left, right] : spans) {
            if (left > reached) break;
            reached = std::max(reached, right);
        }
        if (reached < frame.Right) return false;
    }
    return true;
}

constexpr TRect Union(const TRect& a, const TRect& b) {
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

constexpr int64_t Area(const TRect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

// Rectangles made to cover the same pixels and more, none overlapping
// another (a pixel drawn twice would blend twice), at most eight.
std::vector<TRect> Disjoint(std::vector<TRect> rects) {
    constexpr size_t kMost = 8;
    for (;;) {
        bool merged = false;
        // A union can newly overlap others, so the scan restarts after each merge.
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (RectsOverlap(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
        if (merged) continue;
        if (rects.size() <= kMost) return rects;
        // Beyond eight, the pair whose bounding box adds the least area is merged, and the loop
        // then re-checks for overlaps.
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // For non-overlapping rectangles the bounding box is never smaller than the two
                // areas together, so growth is never negative.
                const int64_t growth = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

std::vector<TRect> SharpFrame::Damage() const {
    // Both frames from their last whole-frame call on; calls in both, in the
    // same order, touch the same pixels the same way, and every pixel is
    // painted by one of them whatever lay beneath, so only the others'
    // areas change.
    const size_t ga = GroundOf(last_), gb = GroundOf(current_);
    const Call* a = last_.data() + ga;
    const Call* b = current_.data() + gb;
    size_t n = last_.size() - ga, m = current_.size() - gb;
    std::vector<TRect> rects;
    size_t head = 0;
    while (head < n && head < m && a[head] == b[head]) ++head;
    while (n > head && m > head && a[n - 1] == b[m - 1]) --n, --m;
    a += head;
    b += head;
    n -= head;
    m -= head;
    std::vector<bool> keptA(n, false), keptB(m, false);
    // Caps the table at 2^22 cells. Above that no call is matched, and every remaining call's
    // bounds counts as damage.
    constexpr size_t kMostCells = size_t{1} << 22;
    if (n > 0 && m > 0 && n * m <= kMostCells) {
        // The longest run of calls common to both, in order.
        std::vector<uint16_t> len((n + 1) * (m + 1), 0);
        const auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) =
                    a[i] == b[j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
        size_t i = 0, j = 0;
        while (i < n && j < m) {
            if (a[i] == b[j]) {
                keptA[i++] = true;
                keptB[j++] = true;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!keptA[i]) rects.push_back(a[i].bounds);
    for (size_t j = 0; j < m; ++j)
        if (!keptB[j]) rects.push_back(b[j].bounds);
    return Disjoint(std::move(rects));
}

bool SharpFrame::Covered() {
    // The opaque calls are mostly those of the frame before: the answer is
    // kept until they change.
    opaqueNow_.clear();
    for (const Call& call : current_) {
        // A whole-frame opaque call answers at once, without touching the kept answer.
        if (call.full) return true;
        if (call.opaque) opaqueNow_.push_back(call.bounds);
    }
    // The sweep is repeated only when the opaque bounds differ from the last ones checked; the
    // swap reuses both vectors.
    if (opaqueNow_ != opaqueKnown_) {
        coveredKnown_ = CoverFrame(opaqueNow_, TRect{0, 0, width_, height_});
        opaqueKnown_.swap(opaqueNow_);
    }
    return coveredKnown_;
}

void SharpFrame::Forget() {
    // current_ is emptied every frame; the caches are pruned only on every 64th.
    current_.clear();
    // Scaled sources and letters not drawn for a while go.
    if (frameNumber_ % 64 != 0) return;
    constexpr uint64_t kKeepFrames = 256;
    // An entry goes once it has gone unused for more than 256 frames; untwinned_ and fonts_ are
    // never pruned.
    std::erase_if(scaled_, [&](const auto& e) { return e.second.usedInFrame + kKeepFrames < frameNumber_; });
    std::erase_if(texts_, [&](const auto& e) { return e.second.usedInFrame + kKeepFrames < frameNumber_; });
    std::erase_if(solids_, [&](const auto& e) { return e.second.usedInFrame + kKeepFrames < frameNumber_; });
}

void SharpFrame::FrameFinished(bool unchanged) {
    // Counted first, so the stamps set by Ran this frame are older than the number Forget compares
    // with.
    ++frameNumber_;
    lastDrawn_.clear();
    const TRect frame{0, 0, width_, height_};
    if (direct_) {
        // Written directly: the board's own pixels, scaled up, are all that
        // is known of this frame.
        direct_ = false;
        const TDirectDrawSurface& board = backBuffer_;
        const SharpImage up =
            ScaleUpSurface(board.Pixels(), board.Width(), board.Height(), board.PitchPixels(), scale_, false, 0);
        // The alpha byte is cleared, since Pixels promises 0x00RRGGBB.
        for (size_t i = 0; i < pixels_.size() && i < up.pixels.size(); ++i) pixels_[i] = up.pixels[i] & 0xFFFFFF;
        drawnBytes_ += pixels_.size() * sizeof(uint32_t);
        lastDrawn_.push_back(frame);
        lastUnchanged_ = false;
        last_.clear();
        // With no known call list, the next frame is redrawn whole.
        lastKnown_ = false;
        Forget();
        return;
    }
    if (unchanged) {
        // Pixels and last_ stay as they are; this frame's calls are thrown away.
        lastUnchanged_ = true;
        Forget();
        return;
    }
    const size_t ground = GroundOf(current_);
    const bool grounded = Covered();
    std::vector<TRect> damage;
    // Damage found from differing calls only holds when opaque calls paint every pixel; otherwise
    // the whole frame is replayed.
    if (!lastKnown_ || !grounded) {
        // Drawn over the picture the frame before left, everywhere.
        damage.push_back(frame);
    } else {
        damage = Damage();
        int64_t area = 0;
        for (const TRect& r : damage) area += Area(r);
        // Above 70% it becomes one rectangle: on a 1000×1000 frame, 710,000 pixels gives 7,100,000
        // > 7,000,000.
        if (area * 10 > Area(frame) * 7) damage.assign(1, frame);
    }
    // The rectangles are disjoint, so no pixel is blended twice.
    for (const TRect& r : damage) DrawAll(current_, ground, r, pixels_.data());
    lastDrawn_ = damage;
    lastUnchanged_ = damage.empty();
    // Checked only when less than the whole frame was redrawn.
    if (check_ && grounded && !(damage.size() == 1 && damage[0] == frame)) {
        // What was left alone must be what drawing the whole frame gives.
        checkPixels_.assign(pixels_.size(), 0);
        DrawAll(current_, ground, frame, checkPixels_.data());
        if (checkPixels_ != pixels_) ++mistakes_;
    }
    // After the swap current_ holds the older list, which Forget then empties.
    last_.swap(current_);
    lastKnown_ = true;
    Forget();
}

}  // namespace velmar
