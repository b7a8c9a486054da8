// Players' pictures (JPEG or PNG, told apart by their first bytes), read the
// one way every screen sees them: upright, and shrunk with their proportions
// kept to fit a box (the board's 640 x 480, or a thumbnail's). A picture
// that already fits is used exactly as decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Picture.h"

namespace velmar {

constexpr int BoardPictureWidth = 640;
constexpr int BoardPictureHeight = 480;
// Beyond these a picture is refused from its header alone, before any pixel
// memory is taken.
constexpr uint64_t MaxPicturePixels = 100'000'000;
constexpr int MaxPictureSide = 32767;

// A picture the game cannot use: not a JPEG or PNG, damaged or cut short,
// or too large to decode safely.
class PictureUnreadable : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The largest size with the proportions of width x height (rounded to the
// nearest pixel, at least 1) that fits maxWidth x maxHeight; the size itself
// when it fits already.
PictureSize FitWithin(PictureSize size, int maxWidth, int maxHeight);

enum class PictureFormat { Jpeg, Png };

struct PictureHeader {
    PictureFormat format = PictureFormat::Jpeg;
    PictureSize stored;   // as the file holds it
    int orientation = 1;  // EXIF orientation of a JPEG, 1 otherwise
    PictureSize Upright() const;
};

// Reads only the header; PictureUnreadable for an unknown format, a damaged
// header or a size beyond the limits.
PictureHeader ReadPictureHeader(const uint8_t* data, size_t size);

// The picture upright and fitted into maxWidth x maxHeight. A JPEG is decoded
// at the smallest of libjpeg's eighths that is not below the fitted size and
// then area-averaged to it exactly; the same bytes always give the same
// pixels. PictureUnreadable when it cannot be used.
PictureData DecodeFittedPicture(const uint8_t* data, size_t size, int maxWidth, int maxHeight);

// The picture of a puzzle: the file at `path` fitted to the board.
// PictureUnreadable when it cannot be read or used.
PictureData LoadBoardPicture(const std::string& path);

// The source of a thumbnail: the picture upright, decoded as cheaply as
// possible but still at least as large as it will be shown when fitted into
// boxWidth x boxHeight. A picture that fits the board is decoded at a quarter
// of its size, as it always has been.
PictureData DecodeThumbnailSource(const uint8_t* data, size_t size, int boxWidth, int boxHeight);

}  // namespace velmar
