// The sharp look's twins of the game's art: every image of the image archive
// drawn again at 2, 3 or 4 times its size, one file per scale beside the
// archive ("velmar-2x.twins" .. "velmar-4x.twins").
//
// A twin archive, little-endian: "VELMARTW", u32 version (1), u32 scale,
// u32 count, then for each image: u8 name length, the name, u32 width,
// u32 height, u32 byte count and that many bytes of an 8-bit RGBA PNG whose
// alpha is the share of each pixel the picture covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/SharpImage.h"

namespace velmar {

class TPictureCollection;

// "velmar-2x.twins" for 2.
std::string TwinArchiveName(int scale);

struct TwinEntry {
    std::string name;
    SharpImagePtr image;
};

// The images of a twin archive's bytes, every one at `scale`. A damaged file
// (short, a wrong header, scale or size, a PNG that does not decode or is not
// the size its entry gives, more pixels than a picture decode may take)
// raises std::runtime_error.
std::vector<TwinEntry> ReadTwinArchive(const std::vector<uint8_t>& bytes, int scale);

struct TwinLoad {
    int given = 0;        // images of the collection that now have their twin
    std::string trouble;  // why the file or some of its images were refused; empty when none was
};

// Hands each image of the collection its twin at `scale` from the file at
// `path`. A missing file gives none and no trouble (the sharp look scales
// the 1x art instead); a damaged or oversized one gives none, an image whose
// twin is not `scale` times its size keeps none; both are told in trouble.
TwinLoad LoadTwins(TPictureCollection& images, const std::string& path, int scale);

}  // namespace velmar
