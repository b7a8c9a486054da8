// The copy of the picture last shown on the screen, and what the next frame
// changes in it. Both platforms show frames through it: only the changed
// rectangles are converted and uploaded, and a frame equal to the one on the
// screen is not shown at all. Free of SDL so the headless platform runs the
// very same path and tests can compare its result with a full redraw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"

namespace velmar {

template <typename Pixel>
class BasicPresentedFrame {
public:
    // Rows compared as one band: a change reported for a band covers its
    // changed rows and columns only, so a carried piece and the clock come
    // back as separate rectangles.
    static constexpr int kBandRows = 16;

    // Compares the frame with the copy, brings the copy up to date and returns
    // the rectangles that changed, top to bottom (empty: the same picture).
    // The first frame, a frame of another size and the first frame after
    // Invalidate come back whole. Pixels outside the returned rectangles are
    // equal in the frame and the copy.
    const std::vector<TRect>& Take(const Pixel* pixels, int width, int height, int pitchPixels);

    // The screen's contents are gone (exposed, resized, a new texture): the
    // next frame is shown whole.
    void Invalidate() { valid_ = false; }
    // The screen holds the last frame taken, at this size.
    bool Holds(int width, int height) const { return valid_ && width_ == width && height_ == height; }

    const std::vector<Pixel>& Pixels() const { return copy_; }  // width x height, no padding
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void TakeWhole(const Pixel* pixels, int width, int height, int pitchPixels);
    void Add(const TRect& rect);

    std::vector<Pixel> copy_;
    std::vector<TRect> changed_;
    int width_ = 0;
    int height_ = 0;
    bool valid_ = false;
};

using PresentedFrame = BasicPresentedFrame<uint16_t>;
using PresentedSharpFrame = BasicPresentedFrame<uint32_t>;

}  // namespace velmar
