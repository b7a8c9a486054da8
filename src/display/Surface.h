// A drawing surface in the display's pixel format (16-bit RGB565) held in
// memory, with its colour key, pixel locking and a text canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "core/Rect.h"
#include "display/DrawCommand.h"
#include "display/SharpImage.h"

namespace velmar {

class Font;
class TDXDraw;
class TDirectDrawSurface;

// Told of everything that happens to a back buffer's picture: each drawing
// call as it is carried out, pixels changed other than by a call, and each
// frame's end. The sharp look draws the same frame at its own scale from it.
class DrawWatcher {
public:
    virtual ~DrawWatcher() = default;
    virtual void Ran(const DrawCommand& command) = 0;
    // The pixels are about to be written directly (a lock, Pixels(), a load).
    virtual void ChangedDirectly() = 0;
    // unchanged: the frame's picture is known to be the last frame's.
    virtual void FrameFinished(bool unchanged) = 0;
};

enum class TBrushStyle { bsSolid, bsClear };

// What a successful lock hands out: the address of the locked rectangle's
// top-left pixel, the distance between rows in bytes and the pixel size.
struct TSurfaceLockInfo {
    uint8_t* Bits = nullptr;
    int Pitch = 0;
    int BitCount = 0;
};

// The text canvas of a surface. Font and brush settings persist between
// uses (the frame loop sets the defaults the next frame starts from);
// Release ends one use.
class TDirectDrawSurfaceCanvas {
public:
    struct TBrush {
        TBrushStyle Style = TBrushStyle::bsSolid;
        uint32_t Color = 0xFFFFFF;  // TColor, 0x00BBGGRR
    };
    struct TFont {
        std::string Name = "Arial";
        int Size = 8;        // points at 96 DPI
        uint32_t Color = 0;  // TColor, 0x00BBGGRR
        bool Bold = false;
    };

    explicit TDirectDrawSurfaceCanvas(TDirectDrawSurface& surface) : surface_(surface) {}

    TBrush Brush;
    TFont Font;

    // Draws text with its top-left corner at (x, y); with a solid brush the
    // text's box is filled with the brush colour first.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    void Release() {}

private:
    TDirectDrawSurface& surface_;
};

class TDirectDrawSurface {
public:
    // owner gives the canvas its fonts and the surface its content stamps; a
    // surface without one draws no text and is never taken as unchanged.
    explicit TDirectDrawSurface(TDXDraw* owner = nullptr);
    TDirectDrawSurface(const TDirectDrawSurface&) = delete;
    TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;
    ~TDirectDrawSurface();

    // Makes the pixel store (cleared to 0); 0 x 0 releases it.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return 16; }
    TRect ClientRect() const { return TRect{0, 0, width_, height_}; }

    // Direct access to the pixels: drawing calls kept for later are carried
    // out first.
    uint16_t* Pixels();
    const uint16_t* Pixels() const;
    int PitchPixels() const { return width_; }
    uint16_t Pixel(int x, int y) const;       // 0 outside the surface
    void SetPixel(int x, int y, uint16_t p);  // ignored outside the surface

    // The colour key in the surface's pixel format.
    uint16_t TransparentColor() const { return colorKey_; }
    void SetTransparentColor(uint16_t key) { colorKey_ = key; }

    bool SystemMemory() const { return systemMemory_; }
    void SetSystemMemory(bool value) { systemMemory_ = value; }

    // Locks a rectangle inside the surface (or the whole surface) for direct
    // pixel access. Fails when the surface has no pixels, the rectangle is
    // not inside it, or a lock is already held: locks do not nest.
    bool Lock(const TRect& rect, TSurfaceLockInfo& info);
    bool Lock(TSurfaceLockInfo& info) { return Lock(ClientRect(), info); }
    // The same for a caller that only reads: the surface counts as unchanged.
    bool LockForReading(const TRect& rect, TSurfaceLockInfo& info);
    bool LockForReading(TSurfaceLockInfo& info) { return LockForReading(ClientRect(), info); }
    void Unlock() { locked_ = false; }

    void Fill(uint16_t pixel);
    void FillRect(const TRect& rect, uint16_t pixel);

    // Fills the surface (resized to the rectangle) from part of a picture.
    void LoadFromPicture(const PictureData& picture, const TRect& source);
    void LoadFromPicture(const PictureData& picture) {
        LoadFromPicture(picture, TRect{0, 0, picture.width, picture.height});
    }

    // Copies source's rectangle with its top-left corner at (x, y), clipped
    // on every side; with transparent, source pixels equal to the source's
    // colour key are skipped.
    void Draw(int x, int y, const TDirectDrawSurface& source, const TRect& sourceRect, bool transparent);

    // Scales source's rectangle to dest (nearest neighbour, 16.16 steps),
    // clipped, and mixes it in with weight alpha / 255.
    void DrawAlpha(const TRect& dest, const TDirectDrawSurface& source, const TRect& sourceRect, bool transparent,
                   int alpha);

    // Text with its top-left corner at (x, y) in ink (a TColor); with a solid
    // brush the text's box is first filled with brushColor.
    void DrawText(int x, int y, const std::string& text, Font& font, uint32_t ink, bool solidBrush,
                  uint32_t brushColor);

    // Created on first use; kept for the surface's life.
    TDirectDrawSurfaceCanvas& Canvas();

    TDXDraw* Owner() const { return owner_; }

    // The same picture at 2, 3 or 4 times the size, for the sharp look. Any
    // change of the surface's pixels drops them (they would show the old
    // picture); a twin of the wrong size is refused (false).
    bool SetTwin(SharpImagePtr twin) { return twins_.Set(std::move(twin), width_, height_); }
    const SharpImage* Twin(int scale) const { return twins_.At(scale); }
    SharpImagePtr SharedTwin(int scale) const { return twins_.Shared(scale); }
    // The stamp of the surface's present contents (0: none known).
    uint64_t Stamp() const { return stamp_; }

    // A back buffer tells the watcher of every call it carries out (null:
    // nobody is told).
    void SetDrawWatcher(DrawWatcher* watcher) { watcher_ = watcher; }

    // Bytes written by the drawing calls since the last reset: what a frame
    // costs at the least, the yardstick the benchmarks hold it against.
    uint64_t DrawnBytes() const { return drawnBytes_; }
    void ResetDrawnBytes() { drawnBytes_ = 0; }
    void CountDrawn(int width, int height) {
        drawnBytes_ += static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint16_t);
    }

    // --- frames ---------------------------------------------------------------
    // The back buffer keeps its drawing calls until the frame is shown, so
    // that a frame drawn exactly as the one before costs nothing to draw.
    void KeepDrawingForFrame() { keepsDrawing_ = true; }
    enum class FrameResult {
        Drawn,      // the frame's picture was drawn; it may differ from the last
        Unchanged,  // the picture is the same as the last frame's
        Mistaken,   // (checked) taken as unchanged, but drawing it in full gave another picture
    };
    // Ends a frame: its drawing calls are carried out, unless they are the
    // same as the last frame's and drawing those again is known to change
    // nothing. With check, such a frame is drawn all the same and compared.
    FrameResult FinishFrame(bool check = false);

private:
    FrameResult FinishKeptFrame(bool check);
    void Changing(bool direct = true);
    void Record(DrawCommand command);
    void RunPending();
    void FlushPending();
    void ReleaseSources();
    void ForgetPending();
    void Run(const DrawCommand& command);
    void DrawNow(int x, int y, const TDirectDrawSurface& source, const TRect& sourceRect, bool transparent,
                 uint16_t key);
    void DrawAlphaNow(const TRect& dest, const TDirectDrawSurface& source, const TRect& sourceRect, bool transparent,
                      uint16_t key, int alpha);
    void FillRectNow(const TRect& rect, uint16_t pixel);
    void DrawTextNow(int x, int y, const std::string& text, Font& font, uint32_t ink, bool solidBrush,
                     uint32_t brushColor);

    TDXDraw* owner_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint16_t> pixels_;
    uint16_t colorKey_ = 0;
    bool systemMemory_ = false;
    bool locked_ = false;
    std::unique_ptr<TDirectDrawSurfaceCanvas> canvas_;
    uint64_t drawnBytes_ = 0;
    uint64_t stamp_ = 0;
    SharpTwins twins_;
    DrawWatcher* watcher_ = nullptr;

    // A source: the back buffer holding calls that draw this surface.
    TDirectDrawSurface* pendingIn_ = nullptr;
    // The back buffer: this frame's calls, the last frame's, and what is known.
    bool keepsDrawing_ = false;
    std::vector<DrawCommand> pending_;
    std::vector<DrawCommand> last_;
    bool lastKnown_ = false;           // last_ is every call that drew the picture held
    bool lastChangesNothing_ = false;  // drawing last_ over the picture it made gave it again
    bool flushedThisFrame_ = false;
    std::vector<uint16_t> before_;
};

// The surface's pixels as a 24-bit picture (for screenshots).
PictureData SurfaceToPicture(const TDirectDrawSurface& surface);

}  // namespace velmar
