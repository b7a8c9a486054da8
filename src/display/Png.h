// PNG files through libpng: the archive tool's sources and extracts, the
// driver's screenshots, players' pictures and the shared thumbnail cache.
// ReadPng drops alpha; DecodePngRows lays a transparent picture on a
// backdrop colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Picture.h"

namespace velmar {

PictureData ReadPng(const std::string& path);  // std::runtime_error on failure
void WritePng(const std::string& path, const PictureData& picture);

// The size a PNG's header declares, read without decoding a pixel.
struct PngHeader {
    int width = 0;
    int height = 0;
    // The rows an interlaced file is decoded into, kept whole until its last
    // pass; 0 for a file decoded row by row.
    uint64_t wholePictureBytes = 0;
};
PngHeader ReadPngHeader(const uint8_t* data, size_t size);

// Text chunks (tEXt, zTXt, iTXt) as key and value.
using PngTexts = std::vector<std::pair<std::string, std::string>>;

// Decodes row by row: begin(width, height), then row(pixels) for each row
// from the top, 0x00RRGGBB words, turned into sRGB when the file carries a
// colour profile (iCCP), and laid on backdropRgb where it is transparent
// (an alpha channel or a tRNS chunk); texts, when given, receives the file's
// text chunks. A damaged or cut-short file, or an interlaced one whose
// rows would not fit the decode budget, raises std::runtime_error.
void DecodePngRows(const uint8_t* data, size_t size, const std::function<void(int, int)>& begin,
                   const std::function<void(const uint32_t*)>& row, PngTexts* texts = nullptr,
                   uint32_t backdropRgb = 0);

// The same with the alpha kept: 0xAARRGGBB words, alpha not premultiplied
// (0xFF throughout for a file without transparency).
void DecodePngRowsWithAlpha(const uint8_t* data, size_t size, const std::function<void(int, int)>& begin,
                            const std::function<void(const uint32_t*)>& row);

// An 8-bit RGB PNG of the picture with the given tEXt chunks, in memory.
std::vector<uint8_t> EncodePng(const PictureData& picture, const PngTexts& texts);

}  // namespace velmar
