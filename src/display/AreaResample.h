// Shrinking a picture by area averaging: every output pixel is the exact
// mean of the source area it covers, in integer arithmetic, so the same
// source always gives the same pixels on every machine (a saved game's
// pieces are cut again from them). Rows arrive one at a time, so a decoder
// can stream a large picture through without holding it whole.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Picture.h"

namespace velmar {

class AreaResampler {
public:
    // Shrinks sourceWidth x sourceHeight to targetWidth x targetHeight; a
    // target larger than the source on a side is refused (invalid_argument).
    AreaResampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // The next source row, sourceWidth pixels 0x00RRGGBB.
    void PushRow(const uint32_t* row);
    // The shrunk picture once every source row has been pushed
    // (logic_error before).
    PictureData Take();

private:
    struct Span {
        int first;                      // first source pixel the target pixel covers
        std::vector<uint32_t> weights;  // overlap of each source pixel, in 1/target units
    };
    static std::vector<Span> Spans(int source, int target);
    void AccumulateRow(uint64_t weight, size_t slot);
    void EmitRow(size_t targetRow);

    int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    std::vector<Span> columns_;
    std::vector<uint32_t> across_;  // the pushed row shrunk across: sums per channel
    std::vector<uint64_t> sums_;    // two target rows being summed, three channels each
    int rowsPushed_ = 0;
    PictureData out_;
};

// The whole picture at once.
PictureData AreaResample(const PictureData& source, int targetWidth, int targetHeight);

// Any size: each side that shrinks is area-averaged as above, each side that
// grows is drawn through a smooth cubic curve (no blocks, no stair steps),
// so a small picture shown large looks soft rather than coarse.
PictureData ResamplePicture(const PictureData& source, int targetWidth, int targetHeight);

}  // namespace velmar
