/*
 * Decodes device-independent bitmaps into PictureData pixels of the form 0x00RRGGBB, and encodes
 * PictureData back as an uncompressed 24-bit DIB. DecodeDib reads the 12- or 40-byte header into a
 * Header and checks that the bit depth and compression fit together. It then sets channel masks
 * for 16- and 32-bit pixels, reads the colour table, and bounds the pixel count by the bytes left
 * before allocating anything. Run-length data goes through DecodeRle; all other data is read row
 * by row. Every bad field or short read ends in Invalid.
 */
#include "display/Dib.h"

#include <algorithm>
#include <array>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "display/DisplayErrors.h"

namespace velmar {

namespace {

// Also given to each ByteReader as its failure handler, so a read past the end raises the same
// error as a bad field.
[[noreturn]] void Invalid() { throw EInvalidGraphic("DIB is invalid"); }

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // The early return is required, because with a zero mask the search for the lowest set bit
    // would never end. For mask 0x03E0, shift becomes 5 and max becomes 0x1F.
    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        max = mask >> shift;
    }
    uint32_t Get(uint32_t pixel) const {
        if (max == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        // Scales the field to 0..255 with rounding. For example, max 31 and field 16 give (4080 +
        // 15) / 31 = 132. The 64-bit product is needed because a mask up to 32 bits wide, times
        // 255, overflows 32 bits.
        return static_cast<uint32_t>((v * 255 + max / 2) / max);
    }
};

// Width and height are 64-bit so that negating the most negative 32-bit height still fits. core
// marks the 12-byte header, whose colour entries are 3 bytes.
struct Header {
    int64_t width = 0;
    int64_t height = 0;  // positive: rows bottom-up
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    bool core = false;
};

// The standard BMP compression codes.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Fills the picture from run-length encoded data (8 or 4 bits per index).
void DecodeRle(ByteReader& in, const Header& h, const std::vector<uint32_t>& palette, PictureData& pic) {
    // RLE is allowed only bottom-up, so put flips y. Indices off the picture are dropped, and an
    // index outside the table gives 0.
    const int w = pic.width, hgt = pic.height;
    auto color = [&](unsigned index) { return index < palette.size() ? palette[index] : 0u; };
    auto put = [&](int x, int y, unsigned index) {
        if (x >= 0 && x < w && y >= 0 && y < hgt) pic.At(x, hgt - 1 - y) = color(index);
    };
    int x = 0, y = 0;
    const bool four = h.compression == kRle4;
    // Decoding ends when the data runs out, when y passes the last row, or at an end-of-bitmap
    // code.
    while (in.Remaining() >= 2 && y < hgt) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        // Past the row's end nothing shows, so x stops at the width: a long
        // file of runs costs no more than its bytes and x cannot overflow.
        if (count > 0) {
            const int shown = std::min<int>(count, w - x);
            // In 4-bit mode a run alternates the high and low nibble. For example, count 5 with
            // value 0x12 gives 1,2,1,2,1.
            for (int i = 0; i < shown; ++i) put(x + i, y, four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            x = std::min(x + count, w);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            // The delta's second byte may push y past the last row, which ends the loop.
            x = std::min(x + in.U8(), w);
            y += in.U8();
        } else {  // absolute run, padded to a 16-bit boundary
            const int n = value;
            // In 4-bit mode two indices share a byte, so n = 5 takes 3 bytes.
            const size_t bytes = four ? (static_cast<size_t>(n) + 1) / 2 : static_cast<size_t>(n);
            const uint8_t* p = in.Take(bytes);
            const int shown = std::min(n, w - x);
            for (int i = 0; i < shown; ++i)
                put(x + i, y, four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            x = std::min(x + n, w);
            // The odd byte count (3 here) is followed by one pad byte that keeps the stream 16-bit
            // aligned.
            if (bytes & 1) in.Take(1);
        }
    }
}

}  // namespace

PictureData DecodeDib(const uint8_t* data, size_t size) {
    ByteReader in(std::span<const uint8_t>(data, size), Invalid);
    const uint32_t headerSize = in.U32();
    Header h;
    // The core header has unsigned 16-bit sizes, so its height is never negative and its rows are
    // always bottom-up.
    if (headerSize == 12) {
        h.core = true;
        h.width = in.U16();
        h.height = in.U16();
        in.U16();  // planes
        h.bits = in.U16();
    } else if (headerSize == 40) {
        // Casting to int32_t before widening keeps the sign that marks top-down rows.
        h.width = static_cast<int32_t>(in.U32());
        h.height = static_cast<int32_t>(in.U32());
        in.U16();  // planes
        h.bits = in.U16();
        h.compression = in.U32();
        in.Take(12);  // image size, resolution
        h.colorsUsed = in.U32();
        in.U32();  // important colours
    } else {
        Invalid();
    }
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width < 0) Invalid();
    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Invalid();
    }
    // RLE must match its depth and be bottom-up. Bit fields are only for 16 or 32 bits.
    switch (h.compression) {
    case kRgb:
        break;
    case kRle8:
        if (h.bits != 8 || h.topDown) Invalid();
        break;
    case kRle4:
        if (h.bits != 4 || h.topDown) Invalid();
        break;
    case kBitFields:
        if (h.bits != 16 && h.bits != 32) Invalid();
        break;
    default:
        Invalid();
    }

    uint32_t masks[3] = {0, 0, 0};
    if (h.compression == kBitFields) {
        // The three masks (red, green, blue) follow the header, before the colour table.
        for (auto& m : masks) m = in.U32();
    } else if (h.bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (h.bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }

    // Colour table: the used-colour count, else 2^bits up to 8 bits; at most 256.
    uint32_t entries = h.colorsUsed;
    // For example, 4 bits with no used-colour count gives 16 entries; 24 bits with none gives no
    // table.
    if (entries == 0 && h.bits <= 8) entries = 1u << h.bits;
    if (entries > 256) entries = 256;
    std::vector<uint32_t> palette;
    const size_t entrySize = h.core ? 3 : 4;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = in.Take(entrySize);
        // Entries are stored blue, green, red.
        palette.push_back((static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0]);
    }

    PictureData pic;
    // An empty picture is returned only after the header and table have been read and checked.
    if (h.width == 0 || h.height == 0) return pic;
    const uint64_t pixels = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
    // Rows are padded to 4 bytes. For example, width 5 at 24 bits gives (120 + 31) / 32 × 4 = 16
    // bytes.
    const uint64_t stride = ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4;
    if (h.compression == kRle8 || h.compression == kRle4) {
        // A run of two bytes covers at most 255 pixels; anything more would
        // have to be skipped over, and no real picture is mostly skipped.
        if (pixels > 256 * static_cast<uint64_t>(in.Remaining()) + 4096) Invalid();
    } else if (stride * static_cast<uint64_t>(h.height) > in.Remaining()) {
        Invalid();
    }
    pic.width = static_cast<int>(h.width);
    pic.height = static_cast<int>(h.height);
    // Pixels that RLE skips with deltas or early line ends keep table colour 0.
    const uint32_t background = palette.empty() ? 0 : palette[0];
    pic.pixels.assign(static_cast<size_t>(pixels), background);

    if (h.compression == kRle8 || h.compression == kRle4) {
        DecodeRle(in, h, palette, pic);
        return pic;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    auto color = [&](unsigned index) { return index < palette.size() ? palette[index] : 0u; };
    for (int row = 0; row < pic.height; ++row) {
        const uint8_t* p = in.Take(static_cast<size_t>(stride));
        const int y = h.topDown ? row : pic.height - 1 - row;
        uint32_t* out = pic.pixels.data() + static_cast<size_t>(y) * pic.width;
        for (int x = 0; x < pic.width; ++x) {
            switch (h.bits) {
            case 1:
                // The most significant bit is the leftmost pixel. For example, x = 9 reads byte 1,
                // bit 6.
                out[x] = color((p[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                out[x] = color((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4));
                break;
            case 8:
                out[x] = color(p[x]);
                break;
            case 16: {
                const uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
                out[x] = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                break;
            }
            case 24:
                out[x] = (static_cast<uint32_t>(p[3 * x + 2]) << 16) | (p[3 * x + 1] << 8) | p[3 * x];
                break;
            case 32: {
                const uint32_t v =
                    p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16) | (static_cast<uint32_t>(p[4 * x + 3]) << 24);
                out[x] = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                break;
            }
            }
        }
    }
    return pic;
}

PictureData DecodeBmpFile(const uint8_t* data, size_t size) {
    // The 'B','M' signature and the 14-byte header length are the only checks on the file header.
    if (size < 14 || data[0] != 'B' || data[1] != 'M') Invalid();
    // The colour table and the rows follow the header directly in the files
    // this game reads; the file header's pixel offset is not needed.
    return DecodeDib(data + 14, size - 14);
}

std::vector<uint8_t> EncodeDib24(const PictureData& picture) {
    // Negative sizes are written as an empty picture.
    const int w = picture.width > 0 ? picture.width : 0;
    const int h = picture.height > 0 ? picture.height : 0;
    const size_t stride = ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
    ByteWriter out(40 + stride * h);
    out.U32(40);
    out.U32(static_cast<uint32_t>(w));
    out.U32(static_cast<uint32_t>(h));
    out.U16(1);
    out.U16(24);
    out.U32(0);
    out.U32(static_cast<uint32_t>(stride * h));
    out.U32(3780);  // 96 DPI in pixels per metre
    out.U32(3780);
    out.U32(0);
    out.U32(0);
    // The height is written positive, so rows go out last row first.
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.At(x, row);
            // Bytes go out blue, green, red, as the decoder's 24-bit case reads them.
            out.U8(static_cast<uint8_t>(c));
            out.U8(static_cast<uint8_t>(c >> 8));
            out.U8(static_cast<uint8_t>(c >> 16));
        }
        // For example, width 5 writes 15 bytes and then 1 zero byte.
        out.Zeros(stride - static_cast<size_t>(w) * 3);
    }
    return out.Take();
}

}  // namespace velmar
