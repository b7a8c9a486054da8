// Fits a frame to the window on the processor, one changed rectangle at a
// time, so that a few moved pieces cost a few rectangles of the window and
// not the whole of it. Free of SDL so tests can check its pixels.
//
// Stretching is bilinear with the pixel centres of a graphics card's linear
// filter (the look the window had when a texture was stretched); shrinking
// averages the area each window pixel covers. A window of the frame's own
// size gets the frame's pixels exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PresentedFrame.h"

namespace velmar {

// Where the board goes in a window: the largest box of its shape, centred
// (black bars fill the rest).
TRect BoardBox(int windowWidth, int windowHeight, int boardWidth, int boardHeight);

// The pixel layout of the window: 32-bit pixels, each channel at a shift.
struct PixelShifts {
    int red = 16;
    int green = 8;
    int blue = 0;
};

class FrameScaler {
public:
    // The frame is sourceWidth x sourceHeight, the box it fills in the
    // window targetWidth x targetHeight. Cheap when nothing changed.
    void Configure(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // The pixels of the box (its own coordinates) that a change of the
    // frame's pixels in `changed` alters.
    TRect Reach(const TRect& changed) const;

    // Writes the pixels of `area` (box coordinates) into target, whose
    // (0, 0) is the box's corner, from the whole frame.
    void Scale(const uint16_t* rgb565, int pitchPixels, uint32_t* target, int targetPitchPixels, const TRect& area,
               PixelShifts shifts);
    void Scale(const uint32_t* xrgb, int pitchPixels, uint32_t* target, int targetPitchPixels, const TRect& area,
               PixelShifts shifts);

    int TargetWidth() const { return columns_.size; }
    int TargetHeight() const { return rows_.size; }

private:
    // One axis: which source pixels each target pixel is made of, with
    // what weights (out of 256), and the reverse.
    struct Axis {
        int sourceSize = 0;
        int size = 0;
        int taps = 0;                  // weights kept for each target pixel
        std::vector<int> first;        // first source pixel of each target pixel
        std::vector<uint16_t> weight;  // size x taps
        std::vector<int> reachFirst;   // first and last target pixel of each source pixel
        std::vector<int> reachLast;
        void Build(int source, int target);
    };
    template <typename Decode>
    void ScaleWith(Decode decode, uint32_t* target, int targetPitchPixels, const TRect& area, PixelShifts shifts);

    Axis columns_;
    Axis rows_;
    std::vector<uint16_t> across_;  // source rows filtered across: 3 channels x 256
    std::vector<uint8_t> decoded_;  // one source row's span, 3 channels
};

}  // namespace velmar
