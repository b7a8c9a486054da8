// An off-screen bitmap with the drawing canvas the puzzle's construction needs:
// the picture is cut, outlined, filled and turned on these, never on screen.
// Pixels are 0x00RRGGBB like PictureData, which a Bitmap holds and hands over
// without copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Picture.h"

namespace velmar {

// Whether a picture's unused byte may hold something (colour comparisons
// need it cleared first) or is known to be clear, as the JPEG decoder
// leaves it.
enum class UnusedByte { MayBeSet, Clear };

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, uint32_t fill = 0);

    static Bitmap FromPicture(PictureData picture, UnusedByte unused = UnusedByte::MayBeSet);
    // A width x height bitmap showing `source` with its top-left corner at
    // (x, y) and black wherever the source does not reach: the same as a new
    // bitmap with the source drawn on it, each pixel written once.
    static Bitmap Window(const PictureData& source, int x, int y, int width, int height);
    // The same window, whose border map for a FloodFill of `border` is made
    // row by row while each row is still in the cache: `borderMap` gets one
    // byte per pixel, marking the pixels of that colour. Pixels set afterwards keep the map up to date
    // until the fill takes it as its `reached` (or another drawing call
    // leaves it behind), so the fill need not read every pixel again.
    static Bitmap Window(const PictureData& source, int x, int y, int width, int height, uint32_t border,
                         std::vector<uint8_t>& borderMap);
    const PictureData& Picture() const { return data_; }
    PictureData TakePicture() { return std::move(data_); }

    int Width() const { return data_.width; }
    int Height() const { return data_.height; }
    bool Empty() const { return data_.Empty(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < data_.width && y < data_.height; }

    // Reads outside the bitmap give 0 (black); writes outside are ignored.
    uint32_t Pixel(int x, int y) const { return Contains(x, y) ? data_.At(x, y) : 0; }
    void SetPixel(int x, int y, uint32_t rgb) {
        if (!Contains(x, y)) return;
        data_.At(x, y) = rgb;
        if (borderMap_) MarkBorderPixel(x, y, rgb);
    }
    uint32_t* Row(int y) { return data_.pixels.data() + static_cast<size_t>(y) * data_.width; }
    const uint32_t* Row(int y) const { return data_.pixels.data() + static_cast<size_t>(y) * data_.width; }

    // --- canvas -----------------------------------------------------------
    void Fill(uint32_t rgb);
    void FillRect(int x1, int y1, int x2, int y2, uint32_t rgb);  // x1..x2-1, y1..y2-1
    // 1:1 copy of the whole source with its top-left corner at (x, y), clipped.
    void Draw(int x, int y, const Bitmap& source);
    void Draw(int x, int y, const PictureData& source);
    // Stretches the whole source into the rectangle x1..x2-1, y1..y2-1; each
    // target pixel averages the source area it covers, so a shrunken
    // picture keeps its detail instead of dropping pixels. The sums are in
    // floating point: the preview and the thumbnails must keep their exact
    // pixels, and the exact integer averager (display/AreaResample), which
    // everything else uses, rounds a few pixels differently.
    void StretchDraw(int x1, int y1, int x2, int y2, const PictureData& source);

    void SetPenColor(uint32_t rgb) { penColor_ = rgb; }
    uint32_t PenColor() const { return penColor_; }
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }
    // A one-pixel line from the pen position to (x, y): the start point is
    // drawn, the end point is not; the pen moves to (x, y).
    void LineTo(int x, int y);
    // The part of the ellipse inscribed in the box x1..x2-1, y1..y2-1 that runs
    // anticlockwise (as seen on screen) from the ray out of the box's centre
    // through (x3, y3) to the ray through (x4, y4). The pen does not move.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Fills the 4-connected area around (x, y) of pixels that are not
    // `border` with `fill`. When `reached` is given it ends up holding one
    // byte per pixel, 1 where the fill spread. A border map made with the
    // window for this border and this `reached` is used instead of the pixels.
    void FloodFill(int x, int y, uint32_t border, uint32_t fill, std::vector<uint8_t>* reached = nullptr);

private:
    PictureData data_;
    uint32_t penColor_ = 0;
    int penX_ = 0;
    int penY_ = 0;
    // Set by the mapping Window until the fill uses the map; not owned.
    std::vector<uint8_t>* borderMap_ = nullptr;
    uint32_t borderMapColour_ = 0;

    static Bitmap Window(const PictureData& source, int x, int y, int width, int height, uint32_t border,
                         std::vector<uint8_t>& borderMap, bool mapBorder);
    void MarkBorderPixel(int x, int y, uint32_t rgb);
};

}  // namespace velmar
