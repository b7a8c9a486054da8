// A drawing surface in the display's pixel format (16-bit RGB565) held in
// memory, with its colour key, pixel locking and a text canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "display/Rect.h"

namespace velmar {

class TDXDraw;
class TDirectDrawSurface;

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
        int Size = 8;           // points at 96 DPI
        uint32_t Color = 0;     // TColor, 0x00BBGGRR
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
    // owner gives the canvas its fonts; a surface without one draws no text.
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

    uint16_t* Pixels() { return pixels_.data(); }
    const uint16_t* Pixels() const { return pixels_.data(); }
    int PitchPixels() const { return width_; }
    uint16_t Pixel(int x, int y) const;        // 0 outside the surface
    void SetPixel(int x, int y, uint16_t p);   // ignored outside the surface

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
    void Unlock() { locked_ = false; }
    bool Locked() const { return locked_; }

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
    void DrawAlpha(const TRect& dest, const TDirectDrawSurface& source, const TRect& sourceRect,
                   bool transparent, int alpha);

    // Created on first use; kept for the surface's life.
    TDirectDrawSurfaceCanvas& Canvas();

    TDXDraw* Owner() const { return owner_; }

    // Bytes written by the drawing calls since the last reset: what a frame
    // costs at the least, the yardstick the benchmarks hold it against.
    uint64_t DrawnBytes() const { return drawnBytes_; }
    void ResetDrawnBytes() { drawnBytes_ = 0; }
    void CountDrawn(int width, int height) {
        drawnBytes_ += static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint16_t);
    }

private:
    TDXDraw* owner_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint16_t> pixels_;
    uint16_t colorKey_ = 0;
    bool systemMemory_ = false;
    bool locked_ = false;
    std::unique_ptr<TDirectDrawSurfaceCanvas> canvas_;
    uint64_t drawnBytes_ = 0;
};

// The surface's pixels as a 24-bit picture (for screenshots).
PictureData SurfaceToPicture(const TDirectDrawSurface& surface);

}  // namespace velmar
