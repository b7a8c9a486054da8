/*
 * Precomputes, for each axis, which source pixels feed each target pixel and with what weights out
 * of 256, then scales in two separable passes: first the source rows are filtered across into
 * 16-bit sums, then those sums are filtered down into packed 32-bit pixels. Configure rebuilds an
 * axis only when its sizes change. Reach maps a changed source rectangle to the target pixels it
 * affects, using each source pixel's first and last reached target. Scale relies on the tables
 * that Configure built for the same frame size. BoardBox computes the centred box on its own and
 * shares no state.
 */
#include "platform/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmar {

TRect BoardBox(int windowWidth, int windowHeight, int boardWidth, int boardHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || boardWidth <= 0 || boardHeight <= 0) return TRect{};
    // The width that the height allows, or the height that the width allows,
    // whichever fits; exact in whole numbers, so a window of the board's
    // shape is filled to its last pixel.
    int width, height;
    // Comparing cross products in 64 bits avoids both division and overflow; e.g. window 1000x600,
    // board 640x480: 1000*480=480000 exceeds 600*640=384000, so height is 600, width
    // 600*640/480=800, and the box starts at x=100.
    if (static_cast<int64_t>(windowWidth) * boardHeight <= static_cast<int64_t>(windowHeight) * boardWidth) {
        width = windowWidth;
        height = static_cast<int>(static_cast<int64_t>(windowWidth) * boardHeight / boardWidth);
    } else {
        height = windowHeight;
        width = static_cast<int>(static_cast<int64_t>(windowHeight) * boardWidth / boardHeight);
    }
    // Keeps the box at least 1 pixel wide and high even when the window is far thinner than the
    // board's shape.
    width = std::max(width, 1);
    height = std::max(height, 1);
    return Bounds((windowWidth - width) / 2, (windowHeight - height) / 2, width, height);
}

// taps becomes the widest span of source pixels that any target pixel uses, so every target
// pixel's weights fit in one fixed-size row of weight, starting at its entry in first.
void FrameScaler::Axis::Build(int source, int target) {
    sourceSize = source;
    size = target;
    first.assign(static_cast<size_t>(target), 0);
    reachFirst.assign(static_cast<size_t>(source), target);
    reachLast.assign(static_cast<size_t>(source), -1);
    const double ratio = static_cast<double>(source) / target;
    // The source pixels of each target pixel and their shares.
    std::vector<std::vector<std::pair<int, double>>> shares(static_cast<size_t>(target));
    for (int d = 0; d < target; ++d) {
        auto& share = shares[static_cast<size_t>(d)];
        if (target >= source) {
            // Stretching: the two pixels nearest the target pixel's centre.
            const double at = (d + 0.5) * ratio - 0.5;
            int left = static_cast<int>(std::floor(at));
            double fraction = at - left;
            // Clamping at both ends repeats the edge pixel instead of reading outside the row;
            // equal sizes give ratio 1 and fraction 0, so each target pixel copies its own source
            // pixel with weight 256.
            if (left < 0) left = 0, fraction = 0;
            if (left >= source - 1) left = source - 1, fraction = 0;
            share.emplace_back(left, 1 - fraction);
            if (fraction > 0) share.emplace_back(left + 1, fraction);
        } else {
            // Shrinking: every source pixel the target pixel covers, by how much.
            const double from = d * ratio;
            const double to = (d + 1) * ratio;
            for (int s = static_cast<int>(std::floor(from)); s < source && s < to; ++s) {
                const double overlap = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
                // The small threshold drops slivers that floating-point rounding leaves at the
                // edge of the span.
                if (overlap > 1e-9) share.emplace_back(s, overlap);
            }
        }
    }
    taps = 1;
    for (const auto& share : shares) taps = std::max(taps, share.back().first - share.front().first + 1);
    // Capping at the source size lets the start below always be shifted so that all taps lie
    // inside the row.
    taps = std::min(taps, source);
    weight.assign(static_cast<size_t>(target) * taps, 0);
    for (int d = 0; d < target; ++d) {
        const auto& share = shares[static_cast<size_t>(d)];
        // Starting no later than source - taps keeps start + taps - 1 inside the source; each
        // share then lands at offset s - start.
        const int start = std::max(0, std::min(share.front().first, source - taps));
        first[static_cast<size_t>(d)] = start;
        double total = 0;
        for (const auto& [s, part] : share) total += part;
        uint16_t* w = &weight[static_cast<size_t>(d) * taps];
        int given = 0, largest = 0;
        for (const auto& [s, part] : share) {
            const int tap = s - start;
            // Dividing by the pixel's total normalises the shares, so the weights come near 256
            // whatever the overlap lengths sum to.
            w[tap] = static_cast<uint16_t>(std::lround(256 * part / total));
            given += w[tap];
            if (w[tap] > w[largest]) largest = tap;
        }
        // The shares add up to exactly 256, so a plain colour stays itself.
        w[largest] = static_cast<uint16_t>(w[largest] + 256 - given);
        // A source pixel reaches only the target pixels where it has a nonzero weight; these
        // bounds are what Reach reads.
        for (int tap = 0; tap < taps; ++tap) {
            if (w[tap] == 0) continue;
            const size_t s = static_cast<size_t>(start + tap);
            reachFirst[s] = std::min(reachFirst[s], d);
            reachLast[s] = std::max(reachLast[s], d);
        }
    }
}

void FrameScaler::Configure(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    // Non-positive sizes empty both axes, so TargetWidth and TargetHeight return 0, Reach returns
    // an empty rectangle and Scale clips everything away.
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) {
        columns_ = Axis{};
        rows_ = Axis{};
        return;
    }
    // Each axis is rebuilt separately, so a change of width alone keeps the row table.
    if (columns_.sourceSize != sourceWidth || columns_.size != targetWidth) columns_.Build(sourceWidth, targetWidth);
    if (rows_.sourceSize != sourceHeight || rows_.size != targetHeight) rows_.Build(sourceHeight, targetHeight);
}

TRect FrameScaler::Reach(const TRect& changed) const {
    // Unions the reach of every source pixel in the clipped range; first starts past the end and
    // last before the start, so an empty or off-frame range leaves last below first.
    auto span = [](const Axis& axis, int from, int count, int& first, int& last) {
        first = axis.size;
        last = -1;
        const int end = std::min(from + count, axis.sourceSize);
        for (int s = std::max(from, 0); s < end; ++s) {
            first = std::min(first, axis.reachFirst[static_cast<size_t>(s)]);
            last = std::max(last, axis.reachLast[static_cast<size_t>(s)]);
        }
    };
    int left, right, top, bottom;
    span(columns_, changed.Left, changed.Width(), left, right);
    span(rows_, changed.Top, changed.Height(), top, bottom);
    if (right < left || bottom < top) return TRect{};
    // Turns the inclusive last pixels into the exclusive right and bottom edges.
    return TRect{left, top, right + 1, bottom + 1};
}

template <typename Decode>
void FrameScaler::ScaleWith(Decode decode, uint32_t* target, int targetPitchPixels, const TRect& area,
                            PixelShifts shifts) {
    const int x0 = std::max(area.Left, 0);
    const int y0 = std::max(area.Top, 0);
    const int x1 = std::min(area.Right, columns_.size);
    const int y1 = std::min(area.Bottom, rows_.size);
    // An area wholly outside the box writes nothing.
    if (x0 >= x1 || y0 >= y1) return;
    const int width = x1 - x0;
    const int across = columns_.taps;
    const int down = rows_.taps;
    // The source rows and columns the area needs span from the first tap of its first pixel to the
    // last tap of its last pixel.
    const int firstRow = rows_.first[static_cast<size_t>(y0)];
    const int lastRow = rows_.first[static_cast<size_t>(y1 - 1)] + down - 1;
    const int firstColumn = columns_.first[static_cast<size_t>(x0)];
    const int lastColumn = columns_.first[static_cast<size_t>(x1 - 1)] + across - 1;
    // Each source row the area needs, filtered across once: 3 channels,
    // 256 times their value.
    across_.resize(static_cast<size_t>(lastRow - firstRow + 1) * width * 3);
    decoded_.resize(static_cast<size_t>(lastColumn - firstColumn + 1) * 3);
    uint8_t* decoded = decoded_.data();
    // Horizontal pass: each needed source row is decoded once into 8-bit channels, then each
    // target column sums its taps; with weights summing to 256, a sum is at most 255*256 = 65280,
    // which fits the 16-bit buffer.
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int s = firstColumn; s <= lastColumn; ++s)
            decode(s, row, &decoded[static_cast<size_t>(s - firstColumn) * 3]);
        uint16_t* out = &across_[static_cast<size_t>(row - firstRow) * width * 3];
        for (int x = x0; x < x1; ++x, out += 3) {
            const uint16_t* w = &columns_.weight[static_cast<size_t>(x) * across];
            const uint8_t* in = &decoded[static_cast<size_t>(columns_.first[static_cast<size_t>(x)] - firstColumn) * 3];
            uint32_t r = 0, g = 0, b = 0;
            for (int tap = 0; tap < across; ++tap, in += 3) {
                r += in[0] * w[tap];
                g += in[1] * w[tap];
                b += in[2] * w[tap];
            }
            out[0] = static_cast<uint16_t>(r);
            out[1] = static_cast<uint16_t>(g);
            out[2] = static_cast<uint16_t>(b);
        }
    }
    // Vertical pass: each output pixel sums its row taps of the 16-bit values; starting at 1<<15
    // makes the final >>16 round to nearest, and the total stays below 65280*256 + 32768, inside
    // 32 bits.
    for (int y = y0; y < y1; ++y) {
        const uint16_t* w = &rows_.weight[static_cast<size_t>(y) * down];
        const uint16_t* in = &across_[static_cast<size_t>(rows_.first[static_cast<size_t>(y)] - firstRow) * width * 3];
        uint32_t* out = target + static_cast<size_t>(y) * targetPitchPixels + x0;
        const size_t rowStep = static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            uint32_t r = 1u << 15, g = 1u << 15, b = 1u << 15;
            const uint16_t* at = in + static_cast<size_t>(x) * 3;
            for (int tap = 0; tap < down; ++tap, at += rowStep) {
                r += at[0] * static_cast<uint32_t>(w[tap]);
                g += at[1] * static_cast<uint32_t>(w[tap]);
                b += at[2] * static_cast<uint32_t>(w[tap]);
            }
            // Each channel's 8-bit result is placed at the window's shift; with the default
            // shifts, red lands in bits 16-23, green in 8-15 and blue in 0-7.
            out[x] = ((r >> 16) << shifts.red) | ((g >> 16) << shifts.green) | ((b >> 16) << shifts.blue);
        }
    }
}

void FrameScaler::Scale(const uint16_t* rgb565, int pitchPixels, uint32_t* target, int targetPitchPixels,
                        const TRect& area, PixelShifts shifts) {
    ScaleWith(
        [&](int x, int y, uint8_t* rgb) {
            // The 5 and 6 bits widened to 8 as a graphics card reads them.
            const uint16_t p = rgb565[static_cast<size_t>(y) * pitchPixels + x];
            // r, g and b take the top 5, middle 6 and low 5 bits; copying the top bits into the
            // freed low ones maps 31 to 255 and 0 to 0, e.g. r=16 gives 128|4 = 132.
            const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
            rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
            rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        },
        target, targetPitchPixels, area, shifts);
}

void FrameScaler::Scale(const uint32_t* xrgb, int pitchPixels, uint32_t* target, int targetPitchPixels,
                        const TRect& area, PixelShifts shifts) {
    ScaleWith(
        [&](int x, int y, uint8_t* rgb) {
            const uint32_t p = xrgb[static_cast<size_t>(y) * pitchPixels + x];
            // The top byte is ignored; red, green and blue are read from bits 16-23, 8-15 and 0-7.
            rgb[0] = static_cast<uint8_t>(p >> 16);
            rgb[1] = static_cast<uint8_t>(p >> 8);
            rgb[2] = static_cast<uint8_t>(p);
        },
        target, targetPitchPixels, area, shifts);
}

}  // namespace velmar
