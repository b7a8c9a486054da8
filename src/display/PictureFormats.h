// The kinds of picture file a player may give the game, in one table: what
// a file's first bytes are, the endings of its name, its MIME type and its
// decoder. Everything that asks "is this a picture?" reads it: the loader,
// the picture scan, the copies of pictures given to the game, the command
// line's help, the score table's picture names, the fuzz targets, and the
// desktop entry, metainfo and man page (packaging/CMakeLists.txt reads the
// rows' `.name` and `.mimeType` from PictureFormats.cpp, so keep each of
// them on a line of its own, as they are).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velmar {

enum class PictureFormat { Jpeg, Png };

// What a format's header says of the picture, as it is stored.
struct StoredPictureHeader {
    int width = 0;
    int height = 0;
    int orientation = 1;  // EXIF orientation (1 to 8), 1 for a format without one
    // What the decoder keeps for the whole picture while it decodes.
    uint64_t wholePictureBytes = 0;
};

using PictureRowsBegin = std::function<void(int width, int height)>;
using PictureRow = std::function<void(const uint32_t* pixels)>;

struct PictureFormatInfo {
    PictureFormat format;
    std::string_view name;      // as the player reads it: "JPEG"
    std::string_view mimeType;  // "image/jpeg"
    // Lower-case endings of a file name, dot included; the first is given to
    // a copy whose name has none of them. Unused places are empty.
    std::array<std::string_view, 3> extensions;
    std::string_view signature;  // the file's first bytes
    // std::runtime_error (or a subclass) when the header cannot be read.
    StoredPictureHeader (*readHeader)(const uint8_t* data, size_t size);
    // Decodes the rows top to bottom, opaque 0x00RRGGBB, transparency laid
    // over `backdropRgb`. A format that can decode at a fraction of its size
    // (decodesAtEighths) does so at eighths/8; the others ignore it.
    void (*decodeRows)(const uint8_t* data, size_t size, int eighths, uint32_t backdropRgb,
                       const PictureRowsBegin& begin, const PictureRow& row);
    bool decodesAtEighths;
};

// Every format, in the order their names are listed to the player.
std::span<const PictureFormatInfo> PictureFormats();

const PictureFormatInfo& FormatInfo(PictureFormat format);

// The format whose signature the bytes start with, nullptr for none.
const PictureFormatInfo* FormatOfBytes(const uint8_t* data, size_t size);

// The longest signature: the bytes a file must offer to be told apart.
size_t LongestPictureSignature();

// The format whose ending (any case) the file name has, nullptr for none.
const PictureFormatInfo* FormatOfFileName(std::string_view name);

// The ending of `name` that is a known format's (as written, any case), empty
// when it has none.
std::string_view PictureExtension(std::string_view name);

// The formats' names for a sentence: "JPEG or PNG", "JPEG, PNG or WebP".
std::string PictureFormatNames();

}  // namespace velmar
