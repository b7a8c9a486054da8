/*
 * Shrinks pictures by exact integer area averaging, streamed a row at a time, and resamples to any
 * size in floating point. AreaResampler shrinks each pushed row across into across_. It then adds
 * that row, weighted by its vertical overlap, into two running target rows in sums_, and divides a
 * target row out into out_ once its last source row arrives. Exactly sourceHeight rows must be
 * pushed, top to bottom, before Take. ResamplePicture uses that path when no side grows, and
 * otherwise a separable float filter from SideTaps.
 */
#include "display/AreaResample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmar {

// Along one side, a source pixel j spans [j * target, (j + 1) * target) and a
// target pixel i spans [i * source, (i + 1) * source): integers, so the
// overlaps are exact and each target pixel's weights add up to `source`.
std::vector<AreaResampler::Span> AreaResampler::Spans(int source, int target) {
    std::vector<Span> spans(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i) {
        const int64_t begin = static_cast<int64_t>(i) * source, end = begin + source;
        Span& span = spans[static_cast<size_t>(i)];
        span.first = static_cast<int>(begin / target);
        // With source 5 and target 2, pixel 0 spans [0, 5) and gets weights 2, 2, 1 from source
        // pixels 0..2. Pixel 1 spans [5, 10) and gets 1, 2, 2 from pixels 2..4.
        for (int64_t j = span.first; j * target < end; ++j) {
            const int64_t from = std::max<int64_t>(begin, j * target), to = std::min<int64_t>(end, (j + 1) * target);
            span.weights.push_back(static_cast<uint32_t>(to - from));
        }
    }
    return spans;
}

AreaResampler::AreaResampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), targetWidth_(targetWidth), targetHeight_(targetHeight) {
    // Equal sizes are allowed: each target pixel then covers one source pixel with weight target.
    if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > sourceWidth || targetHeight > sourceHeight)
        throw std::invalid_argument("A picture can only be shrunk to a smaller, non-empty size");
    columns_ = Spans(sourceWidth, targetWidth);
    // across_ and each sums_ slot hold three channels per target column. Slot 0 is the target row
    // being finished and slot 1 the row after it.
    across_.assign(static_cast<size_t>(targetWidth) * 3, 0);
    sums_.assign(static_cast<size_t>(targetWidth) * 3 * 2, 0);
    out_.width = targetWidth;
    out_.height = targetHeight;
    out_.pixels.resize(static_cast<size_t>(targetWidth) * targetHeight);
}

void AreaResampler::AccumulateRow(uint64_t weight, size_t slot) {
    uint64_t* sum = sums_.data() + slot * static_cast<size_t>(targetWidth_) * 3;
    for (size_t k = 0; k < across_.size(); ++k) sum[k] += weight * across_[k];
}

// Target row y is complete: its sums are divided by the area (with rounding)
// and the slot is handed over to the row after it.
void AreaResampler::EmitRow(size_t targetRow) {
    // Each target pixel's horizontal weights add up to sourceWidth and its vertical weights to
    // sourceHeight, so the sums are in units of their product. Adding area / 2 rounds to the
    // nearest value.
    const uint64_t area = static_cast<uint64_t>(sourceWidth_) * sourceHeight_;
    uint64_t* sum = sums_.data();
    uint32_t* out = out_.pixels.data() + targetRow * static_cast<size_t>(targetWidth_);
    for (int x = 0; x < targetWidth_; ++x) {
        uint32_t pixel = 0;
        // Red, green and blue are shifted in one after another, giving 0x00RRGGBB.
        for (int c = 0; c < 3; ++c) pixel = (pixel << 8) | static_cast<uint32_t>((sum[x * 3 + c] + area / 2) / area);
        out[x] = pixel;
    }
    const size_t rowSums = static_cast<size_t>(targetWidth_) * 3;
    // Slot 1 becomes slot 0 and slot 1 is cleared, ready for the next target row.
    std::copy(sums_.begin() + static_cast<std::ptrdiff_t>(rowSums), sums_.end(), sums_.begin());
    std::fill(sums_.begin() + static_cast<std::ptrdiff_t>(rowSums), sums_.end(), 0);
}

void AreaResampler::PushRow(const uint32_t* row) {
    // A row past the last would fall beyond the final target row, so it is refused.
    if (rowsPushed_ >= sourceHeight_) throw std::logic_error("More rows than the picture has");
    for (int x = 0; x < targetWidth_; ++x) {
        const Span& span = columns_[static_cast<size_t>(x)];
        uint32_t r = 0, g = 0, b = 0;
        for (size_t k = 0; k < span.weights.size(); ++k) {
            const uint32_t p = row[span.first + static_cast<int>(k)], w = span.weights[k];
            r += w * ((p >> 16) & 0xFF);
            g += w * ((p >> 8) & 0xFF);
            b += w * (p & 0xFF);
        }
        across_[static_cast<size_t>(x) * 3] = r;
        across_[static_cast<size_t>(x) * 3 + 1] = g;
        across_[static_cast<size_t>(x) * 3 + 2] = b;
    }
    // This row spans [j * targetHeight, (j + 1) * targetHeight); target rows
    // span sourceHeight each, so it reaches into at most two of them.
    const int64_t begin = static_cast<int64_t>(rowsPushed_) * targetHeight_, end = begin + targetHeight_;
    // For 5 rows shrunk to 2: rows 0 and 1 add weight 2 to target row 0. Row 2 adds 1 to row 0 and
    // 1 to row 1, then row 0 is emitted. Rows 3 and 4 add 2 each, and row 4 ends exactly on the
    // boundary, emitting row 1.
    const int64_t y = begin / sourceHeight_, boundary = (y + 1) * sourceHeight_;
    if (end <= boundary) {
        AccumulateRow(static_cast<uint64_t>(end - begin), 0);
        if (end == boundary) EmitRow(static_cast<size_t>(y));
    } else {
        AccumulateRow(static_cast<uint64_t>(boundary - begin), 0);
        AccumulateRow(static_cast<uint64_t>(end - boundary), 1);
        EmitRow(static_cast<size_t>(y));
    }
    ++rowsPushed_;
}

PictureData AreaResampler::Take() {
    // Only a full set of rows has emitted every target row, because the last target row is emitted
    // by the last source row.
    if (rowsPushed_ != sourceHeight_) throw std::logic_error("The picture's rows are not all there");
    return std::move(out_);
}

PictureData AreaResample(const PictureData& source, int targetWidth, int targetHeight) {
    AreaResampler resampler(source.width, source.height, targetWidth, targetHeight);
    for (int y = 0; y < source.height; ++y)
        resampler.PushRow(source.pixels.data() + static_cast<size_t>(y) * source.width);
    return resampler.Take();
}

namespace {

struct Tap {
    int source;
    float weight;
};

// For each target pixel along one side, the source pixels it reads and
// their weights (adding up to 1): the overlapping areas when the side
// shrinks, a Catmull-Rom cubic through the nearest four when it grows.
std::vector<std::vector<Tap>> SideTaps(int source, int target) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i) {
        auto& out = taps[static_cast<size_t>(i)];
        if (target <= source) {
            const int64_t begin = static_cast<int64_t>(i) * source, end = begin + source;
            for (int64_t j = begin / target; j * target < end; ++j) {
                const int64_t from = std::max<int64_t>(begin, j * target),
                              to = std::min<int64_t>(end, (j + 1) * target);
                // These are the same overlaps as Spans, scaled so that they add up to 1.
                out.push_back({static_cast<int>(j), static_cast<float>(to - from) / static_cast<float>(source)});
            }
            continue;
        }
        // Maps target pixel centres onto source coordinates. Growing 2 pixels to 4, target 0 sits
        // at -0.25, so base is -1 and t is 0.75.
        const double centre = (i + 0.5) * source / target - 0.5;
        const double base = std::floor(centre);
        const double t = centre - base;
        // These are Catmull-Rom weights for the pixels base - 1 .. base + 2. At t = 0 they are 0,
        // 1, 0, 0, so a target pixel that lands on a source pixel copies it.
        const double w[4] = {((-0.5 * t + 1.0) * t - 0.5) * t, (1.5 * t - 2.5) * t * t + 1.0,
                             ((-1.5 * t + 2.0) * t + 0.5) * t, (0.5 * t - 0.5) * t * t};
        for (int k = 0; k < 4; ++k) {
            // Taps beyond either end read the edge pixel: in the example above, -2, -1, 0, 1
            // become 0, 0, 0, 1.
            const int j = std::clamp(static_cast<int>(base) - 1 + k, 0, source - 1);
            out.push_back({j, static_cast<float>(w[k])});
        }
    }
    return taps;
}

}  // namespace

PictureData ResamplePicture(const PictureData& source, int targetWidth, int targetHeight) {
    if (source.Empty() || targetWidth <= 0 || targetHeight <= 0)
        throw std::invalid_argument("A picture can only be resampled to a non-empty size");
    // When no side grows, the integer path gives exact, repeatable means. Otherwise both sides go
    // through float taps, including a side that shrinks.
    if (targetWidth <= source.width && targetHeight <= source.height)
        return AreaResample(source, targetWidth, targetHeight);
    const auto columns = SideTaps(source.width, targetWidth);
    const auto rows = SideTaps(source.height, targetHeight);
    // Across first, into source height x target width pixels of three channels.
    std::vector<float> across(static_cast<size_t>(source.height) * targetWidth * 3);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* line = source.pixels.data() + static_cast<size_t>(y) * source.width;
        float* out = across.data() + static_cast<size_t>(y) * targetWidth * 3;
        for (int x = 0; x < targetWidth; ++x) {
            float r = 0, g = 0, b = 0;
            for (const Tap& tap : columns[static_cast<size_t>(x)]) {
                const uint32_t p = line[tap.source];
                r += tap.weight * static_cast<float>((p >> 16) & 0xFF);
                g += tap.weight * static_cast<float>((p >> 8) & 0xFF);
                b += tap.weight * static_cast<float>(p & 0xFF);
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    // Cubic weights can be negative or exceed 1, so a sharp edge can overshoot 0 or 255. The sum
    // is therefore rounded and clamped.
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    PictureData out;
    out.width = targetWidth;
    out.height = targetHeight;
    out.pixels.resize(static_cast<size_t>(targetWidth) * targetHeight);
    std::vector<float> sum(static_cast<size_t>(targetWidth) * 3);
    for (int y = 0; y < targetHeight; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const Tap& tap : rows[static_cast<size_t>(y)]) {
            const float* line = across.data() + static_cast<size_t>(tap.source) * targetWidth * 3;
            for (size_t k = 0; k < sum.size(); ++k) sum[k] += tap.weight * line[k];
        }
        uint32_t* line = out.pixels.data() + static_cast<size_t>(y) * targetWidth;
        for (int x = 0; x < targetWidth; ++x)
            line[x] = channel(sum[x * 3]) << 16 | channel(sum[x * 3 + 1]) << 8 | channel(sum[x * 3 + 2]);
    }
    return out;
}

}  // namespace velmar
