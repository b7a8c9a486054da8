// A source as the sharp look draws it: the same picture at a whole multiple
// of the board's size, in 24-bit colour with the share of each pixel it
// covers, so that edges can be smooth where the board's own pixels can only
// be in or out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar {

// The largest multiple of the board the sharp look draws at.
constexpr int MaxRenderScale = 4;

struct SharpImage {
    int scale = 1;  // board pixels to image pixels, 2..MaxRenderScale
    int width = 0;  // in image pixels: scale times the width of what it twins
    int height = 0;
    // 0xAARRGGBB, alpha not premultiplied: AA is how much of the pixel the
    // picture covers (0 where the 1x source shows its colour key).
    std::vector<uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

using SharpImagePtr = std::shared_ptr<const SharpImage>;

// One twin per scale; a source may have none, some or all of them.
class SharpTwins {
public:
    // A twin with a scale outside 2..MaxRenderScale, or whose size is not
    // scale times the given size, is refused (false).
    bool Set(SharpImagePtr twin, int width, int height) {
        if (!twin || twin->scale < 2 || twin->scale > MaxRenderScale) return false;
        if (twin->width != width * twin->scale || twin->height != height * twin->scale) return false;
        twins_[static_cast<size_t>(twin->scale)] = std::move(twin);
        return true;
    }
    const SharpImage* At(int scale) const {
        if (scale < 2 || scale > MaxRenderScale) return nullptr;
        return twins_[static_cast<size_t>(scale)].get();
    }
    SharpImagePtr Shared(int scale) const {
        if (scale < 2 || scale > MaxRenderScale) return nullptr;
        return twins_[static_cast<size_t>(scale)];
    }
    void Clear() {
        for (auto& t : twins_) t.reset();
    }

private:
    SharpImagePtr twins_[MaxRenderScale + 1];
};

}  // namespace velmar
