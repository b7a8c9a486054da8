#include "display/Surface.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/Color565.h"
#include "display/DXDraw.h"

namespace velmar {

namespace {

// Mixes one 565 pixel into another with weight alpha / 255 per channel.
inline uint16_t Blend565(uint16_t src, uint16_t dst, int alpha) {
    const int inv = 255 - alpha;
    const int r = (((src >> 11) & 0x1F) * alpha + ((dst >> 11) & 0x1F) * inv + 127) / 255;
    const int g = (((src >> 5) & 0x3F) * alpha + ((dst >> 5) & 0x3F) * inv + 127) / 255;
    const int b = ((src & 0x1F) * alpha + (dst & 0x1F) * inv + 127) / 255;
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Copies one row, leaving the destination alone wherever the source holds
// the key. Eight pixels at a time: runs wholly transparent (the corners
// around a piece) are skipped and runs wholly opaque are stored as they are.
void CopyKeyedRow(uint16_t* d, const uint16_t* s, int w, uint16_t key) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
    for (; i + 8 <= w; i += 8) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i isKey = _mm_cmpeq_epi16(src, keys);
        const int mask = _mm_movemask_epi8(isKey);
        if (mask == 0xFFFF) continue;
        __m128i* dst = reinterpret_cast<__m128i*>(d + i);
        if (mask == 0) {
            _mm_storeu_si128(dst, src);
            continue;
        }
        const __m128i old = _mm_loadu_si128(dst);
        _mm_storeu_si128(dst, _mm_or_si128(_mm_and_si128(isKey, old), _mm_andnot_si128(isKey, src)));
    }
#endif
    for (; i < w; ++i)
        if (s[i] != key) d[i] = s[i];
}

// One row of 0x00RRGGBB words to RGB565, eight pixels at a time.
void ConvertRowTo565(uint16_t* dst, const uint32_t* src, int w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i red = _mm_set1_epi32(0xF800), green = _mm_set1_epi32(0x07E0), blue = _mm_set1_epi32(0x001F);
    // The signed pack saturates: the words are moved into its range and back.
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    auto four = [&](const uint32_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i c = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), red), _mm_and_si128(_mm_srli_epi32(v, 5), green)),
            _mm_and_si128(_mm_srli_epi32(v, 3), blue));
        return _mm_sub_epi32(c, bias32);
    };
    for (; x + 8 <= w; x += 8) {
        const __m128i packed = _mm_packs_epi32(four(src + x), four(src + x + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_xor_si128(packed, bias16));
    }
#endif
    for (; x < w; ++x) dst[x] = RgbTo565(src[x]);
}

}  // namespace

TDirectDrawSurface::TDirectDrawSurface(TDXDraw* owner) : owner_(owner) {
    stamp_ = owner_ ? owner_->NewSurfaceStamp() : 0;
}

TDirectDrawSurface::~TDirectDrawSurface() {
    // Calls kept by a back buffer must not outlive what they draw.
    if (pendingIn_) pendingIn_->FlushPending();
    ForgetPending();
}

void TDirectDrawSurface::Changing(bool direct) {
    // Calls kept for later that draw this surface run first, while it still
    // holds what they were asked to draw.
    if (pendingIn_) pendingIn_->FlushPending();
    // The back buffer changed directly: its own calls run first, and this
    // frame is not known as a list of calls.
    if (keepsDrawing_) {
        RunPending();
        flushedThisFrame_ = true;
    }
    if (direct && watcher_) watcher_->ChangedDirectly();
    stamp_ = owner_ ? owner_->NewSurfaceStamp() : 0;
    // A twin would show the picture as it was.
    twins_.Clear();
}

void TDirectDrawSurface::SetSize(int width, int height) {
    Changing();
    if (width <= 0 || height <= 0) width = height = 0;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    locked_ = false;
}

uint16_t* TDirectDrawSurface::Pixels() {
    Changing();
    return pixels_.data();
}

const uint16_t* TDirectDrawSurface::Pixels() const {
    // Reading the picture is a const act; the calls kept for later are part
    // of it already, only not yet carried out.
    const_cast<TDirectDrawSurface*>(this)->FlushPending();
    return pixels_.data();
}

uint16_t TDirectDrawSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Pixels()[static_cast<size_t>(y) * width_ + x];
}

void TDirectDrawSurface::SetPixel(int x, int y, uint16_t p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Changing();
    pixels_[static_cast<size_t>(y) * width_ + x] = p;
}

bool TDirectDrawSurface::LockForReading(const TRect& rect, TSurfaceLockInfo& info) {
    if (locked_ || pixels_.empty()) return false;
    if (rect.Left < 0 || rect.Top < 0 || rect.Right > width_ || rect.Bottom > height_ || rect.Right < rect.Left ||
        rect.Bottom < rect.Top)
        return false;
    FlushPending();
    locked_ = true;
    info.Bits = reinterpret_cast<uint8_t*>(pixels_.data() + static_cast<size_t>(rect.Top) * width_ + rect.Left);
    info.Pitch = width_ * 2;
    info.BitCount = 16;
    return true;
}

bool TDirectDrawSurface::Lock(const TRect& rect, TSurfaceLockInfo& info) {
    if (!LockForReading(rect, info)) return false;
    Changing();
    return true;
}

void TDirectDrawSurface::Fill(uint16_t pixel) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::Fill;
    command.pixel = pixel;
    Record(std::move(command));
}

void TDirectDrawSurface::FillRect(const TRect& rect, uint16_t pixel) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::FillRect;
    command.dest = rect;
    command.pixel = pixel;
    Record(std::move(command));
}

void TDirectDrawSurface::LoadFromPicture(const PictureData& picture, const TRect& source) {
    Changing();
    const TRect r = IntersectRect(source, TRect{0, 0, picture.width, picture.height});
    if (r.Empty() || picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height) {
        SetSize(0, 0);
        return;
    }
    // Rows are converted through a small buffer and appended, so each pixel
    // of a large surface is written once instead of cleared and then set.
    width_ = r.Width();
    height_ = r.Height();
    locked_ = false;
    pixels_.clear();
    pixels_.reserve(static_cast<size_t>(width_) * height_);
    constexpr int kChunk = 256;
    uint16_t chunk[kChunk];
    for (int y = 0; y < height_; ++y) {
        const uint32_t* src = picture.pixels.data() + static_cast<size_t>(r.Top + y) * picture.width + r.Left;
        for (int x = 0; x < width_; x += kChunk) {
            const int n = std::min(kChunk, width_ - x);
            ConvertRowTo565(chunk, src + x, n);
            pixels_.insert(pixels_.end(), chunk, chunk + n);
        }
    }
}

void TDirectDrawSurface::Draw(int x, int y, const TDirectDrawSurface& source, const TRect& sourceRect,
                              bool transparent) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::Draw;
    command.dest = TRect{x, y, x, y};
    command.source = &source;
    command.sourceRect = sourceRect;
    command.pixel = source.colorKey_;
    command.transparent = transparent;
    Record(std::move(command));
}

void TDirectDrawSurface::DrawAlpha(const TRect& dest, const TDirectDrawSurface& source, const TRect& sourceRect,
                                   bool transparent, int alpha) {
    if (alpha <= 0) return;
    DrawCommand command;
    command.kind = DrawCommand::Kind::DrawAlpha;
    command.dest = dest;
    command.source = &source;
    command.sourceRect = sourceRect;
    command.pixel = source.colorKey_;
    command.transparent = transparent;
    command.alpha = std::min(alpha, 255);
    Record(std::move(command));
}

void TDirectDrawSurface::DrawText(int x, int y, const std::string& text, Font& font, uint32_t ink, bool solidBrush,
                                  uint32_t brushColor) {
    if (text.empty()) return;
    DrawCommand command;
    command.kind = DrawCommand::Kind::Text;
    command.dest = TRect{x, y, x, y};
    command.font = &font;
    command.inkColor = ink;
    command.solidBrush = solidBrush;
    command.brushColor = brushColor;
    command.text = text;
    Record(std::move(command));
}

// --- calls kept for the frame ---------------------------------------------

void TDirectDrawSurface::Record(DrawCommand command) {
    const TDirectDrawSurface* source = command.source;
    // A surface drawing itself, or a source of another back buffer, is drawn
    // at once (as is everything on a surface that is not a back buffer).
    const bool keep = keepsDrawing_ && source != this &&
                      (source == nullptr ||
                       (!source->keepsDrawing_ && (source->pendingIn_ == nullptr || source->pendingIn_ == this)));
    if (!keep) {
        if (source != nullptr) source->Pixels();  // a back buffer as the source: its picture complete
        Changing(false);
        Run(command);
        return;
    }
    if (source != nullptr) {
        command.sourceStamp = source->stamp_;
        const_cast<TDirectDrawSurface*>(source)->pendingIn_ = this;
    }
    pending_.push_back(std::move(command));
}

void TDirectDrawSurface::RunPending() {
    for (const DrawCommand& command : pending_) Run(command);
    ForgetPending();
}

void TDirectDrawSurface::FlushPending() {
    // Only read: the picture is the same whether the calls run now or at the
    // frame's end, but this frame's calls no longer describe all of it.
    if (!keepsDrawing_ || pending_.empty()) return;
    RunPending();
    flushedThisFrame_ = true;
}

void TDirectDrawSurface::ReleaseSources() {
    for (const DrawCommand& command : pending_)
        if (command.source != nullptr) const_cast<TDirectDrawSurface*>(command.source)->pendingIn_ = nullptr;
}

void TDirectDrawSurface::ForgetPending() {
    ReleaseSources();
    pending_.clear();
}

namespace {
bool PaintsOver(const DrawCommand& command) {
    switch (command.kind) {
    case DrawCommand::Kind::Fill:
    case DrawCommand::Kind::FillRect:
    case DrawCommand::Kind::Draw:
        return true;
    case DrawCommand::Kind::DrawAlpha:
        return command.alpha >= 255;
    case DrawCommand::Kind::Text:
        return command.solidBrush;  // the letters blend with their own box
    }
    return false;
}
}  // namespace

TDirectDrawSurface::FrameResult TDirectDrawSurface::FinishFrame(bool check) {
    if (!keepsDrawing_) return FrameResult::Drawn;
    const FrameResult result = FinishKeptFrame(check);
    if (watcher_) watcher_->FrameFinished(result == FrameResult::Unchanged);
    return result;
}

TDirectDrawSurface::FrameResult TDirectDrawSurface::FinishKeptFrame(bool check) {
    const bool sameCalls = lastKnown_ && !flushedThisFrame_ && pending_ == last_;
    flushedThisFrame_ = false;
    if (!sameCalls) {
        for (const DrawCommand& command : pending_) Run(command);
        ReleaseSources();
        last_.swap(pending_);
        pending_.clear();
        lastKnown_ = true;
        // Calls that only paint (each pixel they touch takes a value of their
        // own, whatever lay beneath) give their picture again when drawn over
        // it; only a blend must be tried once more to know.
        lastChangesNothing_ = std::all_of(last_.begin(), last_.end(), PaintsOver);
        stamp_ = owner_ ? owner_->NewSurfaceStamp() : 0;
        return FrameResult::Drawn;
    }
    if (lastChangesNothing_ && !check) {
        ForgetPending();
        return FrameResult::Unchanged;
    }
    // The same calls over the picture they made: drawn once more and
    // compared, since a call that blends with what lies beneath may not give
    // the same picture twice. If it does, it always will.
    before_ = pixels_;
    RunPending();
    const bool changesNothing = before_ == pixels_;
    const bool mistaken = lastChangesNothing_ && !changesNothing;
    lastChangesNothing_ = changesNothing;
    if (changesNothing) return FrameResult::Unchanged;
    stamp_ = owner_ ? owner_->NewSurfaceStamp() : 0;
    return mistaken ? FrameResult::Mistaken : FrameResult::Drawn;
}

void TDirectDrawSurface::Run(const DrawCommand& command) {
    if (watcher_) watcher_->Ran(command);
    switch (command.kind) {
    case DrawCommand::Kind::Fill:
        std::fill(pixels_.begin(), pixels_.end(), command.pixel);
        CountDrawn(width_, height_);
        break;
    case DrawCommand::Kind::FillRect:
        FillRectNow(command.dest, command.pixel);
        break;
    case DrawCommand::Kind::Draw:
        DrawNow(command.dest.Left, command.dest.Top, *command.source, command.sourceRect, command.transparent,
                command.pixel);
        break;
    case DrawCommand::Kind::DrawAlpha:
        DrawAlphaNow(command.dest, *command.source, command.sourceRect, command.transparent, command.pixel,
                     command.alpha);
        break;
    case DrawCommand::Kind::Text:
        DrawTextNow(command.dest.Left, command.dest.Top, command.text, *command.font, command.inkColor,
                    command.solidBrush, command.brushColor);
        break;
    }
}

// --- drawing --------------------------------------------------------------

void TDirectDrawSurface::FillRectNow(const TRect& rect, uint16_t pixel) {
    const TRect r = IntersectRect(rect, ClientRect());
    if (r.Empty()) return;
    CountDrawn(r.Width(), r.Height());
    for (int y = r.Top; y < r.Bottom; ++y) {
        uint16_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
        std::fill(row + r.Left, row + r.Right, pixel);
    }
}

void TDirectDrawSurface::DrawNow(int x, int y, const TDirectDrawSurface& source, const TRect& sourceRect,
                                 bool transparent, uint16_t key) {
    // The source rectangle first shrinks to the source surface, then the
    // destination clips it on every side.
    TRect src = IntersectRect(sourceRect, source.ClientRect());
    x += src.Left - sourceRect.Left;
    y += src.Top - sourceRect.Top;
    if (src.Empty() || width_ == 0 || height_ == 0) return;
    if (x < 0) {
        src.Left -= x;
        x = 0;
    }
    if (y < 0) {
        src.Top -= y;
        y = 0;
    }
    if (x + src.Width() > width_) src.Right = src.Left + (width_ - x);
    if (y + src.Height() > height_) src.Bottom = src.Top + (height_ - y);
    if (src.Empty()) return;
    const int w = src.Width();
    CountDrawn(w, src.Height());
    for (int row = 0; row < src.Height(); ++row) {
        const uint16_t* s = source.pixels_.data() + static_cast<size_t>(src.Top + row) * source.width_ + src.Left;
        uint16_t* d = pixels_.data() + static_cast<size_t>(y + row) * width_ + x;
        if (!transparent) {
            std::copy(s, s + w, d);
        } else {
            CopyKeyedRow(d, s, w, key);
        }
    }
}

void TDirectDrawSurface::DrawAlphaNow(const TRect& dest, const TDirectDrawSurface& source, const TRect& sourceRect,
                                      bool transparent, uint16_t key, int alpha) {
    if (width_ == 0 || height_ == 0 || source.width_ == 0 || source.height_ == 0) return;
    const TRect src = IntersectRect(sourceRect, source.ClientRect());
    if (src.Empty() || dest.Empty()) return;
    const int64_t stepX = (static_cast<int64_t>(src.Width()) << 16) / dest.Width();
    const int64_t stepY = (static_cast<int64_t>(src.Height()) << 16) / dest.Height();
    const TRect clip = IntersectRect(dest, ClientRect());
    if (clip.Empty()) return;
    CountDrawn(clip.Width(), clip.Height());
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        const int sy = src.Top + static_cast<int>(((y - dest.Top) * stepY) >> 16);
        const uint16_t* srow = source.pixels_.data() + static_cast<size_t>(sy) * source.width_;
        uint16_t* drow = pixels_.data() + static_cast<size_t>(y) * width_;
        int64_t fx = (clip.Left - dest.Left) * stepX;
        for (int x = clip.Left; x < clip.Right; ++x, fx += stepX) {
            const uint16_t s = srow[src.Left + static_cast<int>(fx >> 16)];
            if (transparent && s == key) continue;
            drow[x] = alpha == 255 ? s : Blend565(s, drow[x], alpha);
        }
    }
}

void TDirectDrawSurface::DrawTextNow(int x, int y, const std::string& text, Font& font, uint32_t ink, bool solidBrush,
                                     uint32_t brushColor) {
    const TextMask mask = font.Render(text);
    if (mask.width <= 0 || mask.height <= 0 || mask.coverage.size() < static_cast<size_t>(mask.width) * mask.height)
        return;
    if (solidBrush) FillRectNow(Bounds(x, y, mask.width, mask.height), ColorTo565(brushColor));
    const uint16_t ink565 = ColorTo565(ink);
    const TRect clip = IntersectRect(Bounds(x, y, mask.width, mask.height), ClientRect());
    if (!clip.Empty()) CountDrawn(clip.Width(), clip.Height());
    for (int py = clip.Top; py < clip.Bottom; ++py) {
        const uint8_t* cov = mask.coverage.data() + static_cast<size_t>(py - y) * mask.width;
        uint16_t* row = pixels_.data() + static_cast<size_t>(py) * width_;
        for (int px = clip.Left; px < clip.Right; ++px) {
            const int c = cov[px - x];
            if (c == 0) continue;
            row[px] = c == 255 ? ink565 : Blend565(ink565, row[px], c);
        }
    }
}

TDirectDrawSurfaceCanvas& TDirectDrawSurface::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TDirectDrawSurfaceCanvas>(*this);
    return *canvas_;
}

PictureData SurfaceToPicture(const TDirectDrawSurface& surface) {
    PictureData picture;
    picture.width = surface.Width();
    picture.height = surface.Height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    const uint16_t* p = surface.Pixels();
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = Rgb565ToRgb(p[i]);
    return picture;
}

// --- text ---------------------------------------------------------------

namespace {
velmar::Font* CanvasFont(TDirectDrawSurface& surface, const TDirectDrawSurfaceCanvas::TFont& font) {
    TDXDraw* owner = surface.Owner();
    return owner ? owner->GetFont(font.Name, font.Size, font.Bold) : nullptr;
}
}  // namespace

void TDirectDrawSurfaceCanvas::TextOut(int x, int y, const std::string& text) {
    velmar::Font* font = CanvasFont(surface_, Font);
    if (!font || text.empty()) return;
    surface_.DrawText(x, y, text, *font, Font.Color, Brush.Style == TBrushStyle::bsSolid, Brush.Color);
}

int TDirectDrawSurfaceCanvas::TextWidth(const std::string& text) {
    velmar::Font* font = CanvasFont(surface_, Font);
    return font ? font->TextWidth(text) : 0;
}

int TDirectDrawSurfaceCanvas::TextHeight(const std::string&) {
    velmar::Font* font = CanvasFont(surface_, Font);
    return font ? font->Height() : 0;
}

}  // namespace velmar
