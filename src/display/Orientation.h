// Photographs from phones and cameras are often stored sideways or mirrored
// with an EXIF Orientation tag telling how to show them upright.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/Picture.h"

namespace velmar {

// The Orientation tag (1 to 8) of an EXIF block as a JPEG's APP1 segment
// holds it ("Exif\0\0" and a TIFF structure); 1 (as stored) when there is
// none, or when the block is damaged or the value absurd.
int ExifOrientation(const uint8_t* app1, size_t size);

// Orientations 5 to 8 exchange width and height.
constexpr bool OrientationTurnsSideways(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored picture turned and mirrored upright; 1 or an unknown value
// leaves it as it is.
PictureData ApplyOrientation(PictureData stored, int orientation);

}  // namespace velmar
