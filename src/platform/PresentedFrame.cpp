/*
 * Keeps a copy of the last frame taken and reports what each new frame changes in it, one band of
 * kBandRows rows at a time. Take hands a frame with no usable copy, or of another size, to
 * TakeWhole; otherwise each band yields at most one rectangle, which Add may join to the one from
 * the band above. changed_ is reused, so the returned list lasts only until the next Take.
 */
#include "platform/PresentedFrame.h"

#include <algorithm>
#include <cstring>

namespace velmar {

namespace {

int64_t Area(const TRect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

TRect Union(const TRect& a, const TRect& b) {
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

}  // namespace

template <typename Pixel>
const std::vector<TRect>& BasicPresentedFrame<Pixel>::Take(const Pixel* pixels, int width, int height,
                                                           int pitchPixels) {
    changed_.clear();
    // Unusable input compares nothing and leaves the copy as it was; the caller gets the same
    // empty list as for an unchanged frame.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchPixels < width) return changed_;
    if (!valid_ || width != width_ || height != height_) {
        TakeWhole(pixels, width, height, pitchPixels);
        return changed_;
    }
    const size_t rowBytes = sizeof(Pixel) * static_cast<size_t>(width);
    for (int bandTop = 0; bandTop < height; bandTop += kBandRows) {
        const int bandBottom = std::min(bandTop + kBandRows, height);
        int left = width, right = -1, top = -1, bottom = -1;
        for (int y = bandTop; y < bandBottom; ++y) {
            const Pixel* source = pixels + static_cast<size_t>(y) * pitchPixels;
            Pixel* kept = copy_.data() + static_cast<size_t>(y) * width;
            if (std::memcmp(source, kept, rowBytes) == 0) continue;
            int first = 0;
            while (source[first] == kept[first]) ++first;
            int last = width - 1;
            while (source[last] == kept[last]) --last;
            std::memcpy(kept + first, source + first, sizeof(Pixel) * static_cast<size_t>(last - first + 1));
            left = std::min(left, first);
            right = std::max(right, last);
            if (top < 0) top = y;
            bottom = y;
        }
        // Right and Bottom are exclusive. Example: rows 18 and 20 of band 16..31 change in columns
        // 5..9 and 100..102, giving TRect{5, 18, 103, 21}.
        if (right >= 0) Add(TRect{left, top, right + 1, bottom + 1});
    }
    return changed_;
}

template <typename Pixel>
void BasicPresentedFrame<Pixel>::TakeWhole(const Pixel* pixels, int width, int height, int pitchPixels) {
    copy_.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(copy_.data() + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y) * pitchPixels,
                    sizeof(Pixel) * static_cast<size_t>(width));
    }
    width_ = width;
    height_ = height;
    valid_ = true;
    changed_.push_back(TRect{0, 0, width, height});
}

template <typename Pixel>
void BasicPresentedFrame<Pixel>::Add(const TRect& rect) {
    // A change that goes on from the band above (a piece taller than a band)
    // joins its rectangle when little unchanged area comes along: fewer,
    // larger uploads.
    if (!changed_.empty()) {
        TRect& above = changed_.back();
        if (above.Bottom == rect.Top) {
            const TRect joined = Union(above, rect);
            // Joins when the union wastes at most a quarter. Above 10x16 and rect 10x16 in the
            // same columns give 320, and 1280 <= 1600 joins; the same rect at columns 100..110
            // gives 110x32, which stays apart.
            if (Area(joined) * 4 <= (Area(above) + Area(rect)) * 5) {
                above = joined;
                return;
            }
        }
    }
    changed_.push_back(rect);
}

// The member bodies live in this file, so only these two pixel types link.
template class BasicPresentedFrame<uint16_t>;
template class BasicPresentedFrame<uint32_t>;

}  // namespace velmar
