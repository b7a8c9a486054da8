// Players' pictures (of the formats in display/PictureFormats.h, told apart
// by their first bytes), read the one way every screen sees them: upright,
// and shrunk with their proportions kept to fit a box (the board's 640 x 480,
// or a thumbnail's). A picture that already fits is used exactly as decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "display/PictureBudget.h"
#include "display/PictureFormats.h"

namespace velmar {

constexpr int BoardPictureWidth = 640;
constexpr int BoardPictureHeight = 480;
// Beyond these a picture is refused from its header alone, before any pixel
// memory is taken.
constexpr uint64_t MaxPicturePixels = 100'000'000;
constexpr int MaxPictureSide = 32767;

// What shows through a transparent picture: the board's four background
// tiles averaged (each is drawn as often, over the same area). The picture
// is decoded before a game draws its tile, and its thumbnail and preview
// stand on other art, so one colour near every tile serves them all.
constexpr uint32_t PictureBackdropRgb = 0x6D4F35;  // RGB (109, 79, 53)

// A picture the game cannot use: of no known format, damaged or cut short,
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

struct PictureHeader {
    PictureFormat format = PictureFormat::Jpeg;
    PictureSize stored;   // as the file holds it
    int orientation = 1;  // EXIF orientation of a JPEG, 1 otherwise
    // What the decoder keeps for the whole picture (the coefficients of a
    // JPEG in several scans, the rows of an interlaced PNG).
    uint64_t wholePictureBytes = 0;
    PictureSize Upright() const;
    uint64_t Pixels() const { return static_cast<uint64_t>(stored.width) * static_cast<uint64_t>(stored.height); }
};

// Reads only the header; PictureUnreadable for an unknown format, a damaged
// header, a size beyond the limits, or a picture whose decode would need
// more than PictureDecodeBudget with `size` bytes of file.
PictureHeader ReadPictureHeader(const uint8_t* data, size_t size);

// The memory a decode of the picture holds at its peak: the file's bytes,
// the decoder's whole-picture buffers and room for the fitted result.
uint64_t DecodeMemory(const PictureHeader& header, uint64_t fileBytes);

// A player's picture file, looked at before it is read: a regular file (a
// pipe, a device or a folder is refused without waiting on it) no larger
// than MaxPictureFileBytes by its size, whose header, read from its first
// bytes, gives a picture the game can decode within the budget.
struct PictureFileInfo {
    PictureHeader header;
    uint64_t fileBytes = 0;
};
PictureFileInfo ReadPictureFileHeader(const std::string& path);
// The whole file, under the same checks; PictureUnreadable when it cannot be
// opened or read or fails them.
std::vector<uint8_t> ReadPictureFile(const std::string& path);

// The picture upright and fitted into maxWidth x maxHeight. A JPEG is decoded
// at the smallest of libjpeg's eighths that is not below the fitted size and
// then area-averaged to it exactly; the same bytes always give the same
// pixels. PictureUnreadable when it cannot be used.
PictureData DecodeFittedPicture(const uint8_t* data, size_t size, int maxWidth, int maxHeight);

// The picture upright at exactly `upright` (the fitted size times a whole
// number, say): a JPEG decoded at the smallest of libjpeg's eighths that
// covers it and area-averaged to it; a picture with fewer pixels than that
// on a side decoded whole and enlarged smoothly, so nothing is invented
// beyond what the photograph holds. PictureUnreadable as above, and when the
// decode would hold more than PictureDecodeBudget.
PictureData DecodePictureAtSize(const uint8_t* data, size_t size, PictureSize upright);
// The memory that decode holds at its peak, with `fileBytes` of file.
uint64_t DecodeAtSizeMemory(const PictureHeader& header, uint64_t fileBytes, PictureSize upright);

// The picture of a puzzle: the file at `path` fitted to the board.
// PictureUnreadable when it cannot be read or used.
PictureData LoadBoardPicture(const std::string& path);

// The source of a thumbnail: the picture upright, decoded as cheaply as
// possible but still at least as large as it will be shown when fitted into
// boxWidth x boxHeight. A picture that fits the board is decoded at a quarter
// of its size, as it always has been.
PictureData DecodeThumbnailSource(const uint8_t* data, size_t size, int boxWidth, int boxHeight);

}  // namespace velmar
