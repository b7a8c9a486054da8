// Bitmaps in the BMP layout: what quarter turns of a piece pass through.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "puzzle/Bitmap.h"
#include "puzzle/BmpLayout.h"

namespace velmar {

namespace {

// Channel bytes of a 0x00RRGGBB value; the casts drop the higher bits.
uint8_t Red(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 16); }
uint8_t Green(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 8); }
uint8_t Blue(uint32_t rgb) { return static_cast<uint8_t>(rgb); }

// The table used when a bitmap has more colours than its depth can index:
// black and white; the sixteen standard colours; a 6x6x6 cube and greys.
std::vector<uint32_t> FixedTable(int bits) {
    if (bits == 1) return {0x000000, 0xFFFFFF};
    if (bits == 4)
        return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // For 8 bits: 216 cube entries in steps of 51 (0, 51, ..., 255) followed by 40 greys, 256 in
    // all, so every index Nearest returns fits a byte.
    std::vector<uint32_t> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) table.push_back((r * 51u << 16) | (g * 51u << 8) | (b * 51u));
    for (int i = 0; i < 40; ++i) {
        // The greys lie strictly between black and white: i 0 gives 6 and i 39 gives 248.
        const uint32_t v = static_cast<uint32_t>((i + 1) * 255 / 41);
        table.push_back((v << 16) | (v << 8) | v);
    }
    return table;
}

uint8_t Nearest(const std::vector<uint32_t>& table, uint32_t rgb) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = Red(table[i]) - Red(rgb);
        const int dg = Green(table[i]) - Green(rgb);
        const int db = Blue(table[i]) - Blue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        // Squared RGB distance; the strict comparison keeps the earliest entry when two are
        // equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

[[noreturn]] void Invalid() { throw std::runtime_error("Bitmap image is not valid"); }

// Counts the mask's trailing zero bits; a zero mask gives 0.
int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a masked channel to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    const uint32_t field = (value & mask) >> MaskShift(mask);
    const uint32_t max = mask >> MaskShift(mask);
    // Rounds to the nearest value: a 5-bit field of 16 gives (16*255+15)/31 = 132, and 31 gives
    // 255.
    return static_cast<uint32_t>((static_cast<uint64_t>(field) * 255 + max / 2) / max);
}

}  // namespace

std::vector<uint8_t> Bitmap::SaveToBmp(int bits) const {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw std::invalid_argument("Unsupported bits per pixel");
    const int w = Width();
    const int h = Height();
    const size_t rowSize = BmpRowSize(w, bits);

    std::vector<uint32_t> table;
    std::unordered_map<uint32_t, uint8_t> index;
    // Palette depths first try an exact palette of the distinct pixel values in order of first
    // appearance; the keys are full 32-bit values, so the unused byte counts.
    if (bits <= 8) {
        const size_t capacity = size_t{1} << bits;
        for (uint32_t p : data_.pixels) {
            if (index.count(p)) continue;
            // Only a new colour arriving once the table is full reaches this, so exactly 2^bits
            // colours still fit; one more drops the exact palette.
            if (table.size() == capacity) {
                table.clear();
                break;
            }
            index.emplace(p, static_cast<uint8_t>(table.size()));
            table.push_back(p);
        }
        // Fallback: each distinct pixel maps to its nearest fixed-table entry; an empty bitmap
        // skips this and gets an all-black table.
        if (table.empty() && !data_.pixels.empty()) {
            index.clear();
            table = FixedTable(bits);
            for (uint32_t p : data_.pixels)
                if (!index.count(p)) index.emplace(p, Nearest(table, p));
        }
        // Padded to 2^bits entries, so the offset and the colours-used field always count a full
        // table.
        table.resize(capacity, 0);
    }

    const size_t offset = BmpFileHeaderSize + BmpInfoHeaderSize + table.size() * 4;
    const size_t total = offset + rowSize * h;
    std::vector<uint8_t> out(total, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLE32(out, 2, static_cast<uint32_t>(total));
    PutLE32(out, 10, static_cast<uint32_t>(offset));
    PutLE32(out, 14, BmpInfoHeaderSize);
    PutLE32(out, 18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom-up, which the loop below follows.
    PutLE32(out, 22, static_cast<uint32_t>(h));
    PutLE16(out, 26, 1);
    PutLE16(out, 28, static_cast<uint16_t>(bits));
    PutLE32(out, 30, 0);  // uncompressed
    PutLE32(out, 34, static_cast<uint32_t>(rowSize * h));
    PutLE32(out, 38, 2835);  // 72 dots per inch
    PutLE32(out, 42, 2835);
    PutLE32(out, 46, static_cast<uint32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        uint8_t* quad = out.data() + BmpFileHeaderSize + BmpInfoHeaderSize + i * 4;
        quad[0] = Blue(table[i]);
        quad[1] = Green(table[i]);
        quad[2] = Red(table[i]);
    }

    for (int y = 0; y < h; ++y) {
        const uint32_t* line = Row(y);
        // Picture row y goes to stored row h-1-y; the padding at each row's end stays zero from
        // the filled buffer.
        uint8_t* row = out.data() + offset + rowSize * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x];
            switch (bits) {
                // 32 bits writes a zero fourth byte, then falls through to the 24-bit BGR write,
                // whose stride of 4 comes from bits/8.
                case 32: row[x * 4 + 3] = 0; [[fallthrough]];
                case 24: {
                    uint8_t* px = row + x * (bits / 8);
                    px[0] = Blue(p);
                    px[1] = Green(p);
                    px[2] = Red(p);
                    break;
                }
                case 16: {
                    // 5-5-5 with the top bit clear: each channel keeps its top five bits, e.g. red
                    // 0xFF gives 31 in bits 10..14.
                    const uint16_t v = static_cast<uint16_t>(((Red(p) >> 3) << 10) | ((Green(p) >> 3) << 5) | (Blue(p) >> 3));
                    row[x * 2] = static_cast<uint8_t>(v);
                    row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                // index.at finds every pixel because both palette paths added each distinct value.
                default: SetPackedIndex(row, x, bits, index.at(p)); break;
            }
        }
    }
    return out;
}

Bitmap Bitmap::LoadFromBmp(const uint8_t* data, size_t size) {
    // Rejects null data, data too short for both headers, or a missing "BM" signature before any
    // field is read.
    if (!data || size < BmpFileHeaderSize + BmpInfoHeaderSize || data[0] != 'B' || data[1] != 'M') Invalid();
    const uint32_t offset = GetLE32(data, 10);
    const uint32_t infoSize = GetLE32(data, 14);
    const int32_t width = static_cast<int32_t>(GetLE32(data, 18));
    const int32_t rawHeight = static_cast<int32_t>(GetLE32(data, 22));
    const int bits = GetLE16(data, 28);
    const uint32_t compression = GetLE32(data, 30);
    const uint32_t colorsUsed = GetLE32(data, 46);

    // size already covers the file header, so the subtraction cannot wrap; the info header must
    // fit in the data.
    if (infoSize < BmpInfoHeaderSize || infoSize > size - BmpFileHeaderSize) Invalid();
    // A negative height means top-down rows; INT32_MIN is rejected because negating it overflows.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) Invalid();
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width > BmpMaxSide || height > BmpMaxSide || static_cast<int64_t>(width) * height > BmpMaxPixels) Invalid();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
    const bool bitfields = compression == 3;
    // Only uncompressed data, or bitfield masks on 16 or 32 bits, is accepted.
    if (compression != 0 && !(bitfields && (bits == 16 || bits == 32))) Invalid();

    const size_t rowSize = BmpRowSize(width, bits);
    // The headers must end before offset and every row from offset must lie inside the data, so
    // all later reads stay in bounds.
    if (offset < BmpFileHeaderSize + infoSize || offset > size || rowSize * height > size - offset) Invalid();

    // Colour masks follow a 40-byte header; larger headers carry them inside.
    uint32_t redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;
    // Without bitfields, 16 bits is read as 5-5-5 through these masks; the plain 32-bit path below
    // reads the bytes directly.
    if (bits == 32) redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    if (bitfields) {
        const size_t at = BmpFileHeaderSize + BmpInfoHeaderSize;
        if (at + 12 > offset) Invalid();
        redMask = GetLE32(data, at);
        greenMask = GetLE32(data, at + 4);
        blueMask = GetLE32(data, at + 8);
    }

    std::vector<uint32_t> table;
    if (bits <= 8) {
        // A colours-used value of 0 means a full table; the count is capped by the depth and by
        // the bytes between the header's end and offset, e.g. 64 bytes there allow at most 16
        // entries.
        size_t count = colorsUsed ? colorsUsed : (size_t{1} << bits);
        const size_t tableStart = BmpFileHeaderSize + infoSize;
        count = std::min({count, size_t{1} << bits, (offset - tableStart) / 4});
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* quad = data + tableStart + i * 4;
            table.push_back((uint32_t{quad[2]} << 16) | (uint32_t{quad[1]} << 8) | quad[0]);
        }
        table.resize(size_t{1} << bits, 0);  // indexes past the table show black
    }

    Bitmap bitmap(width, height);
    bitmap.bitsPerPixel_ = bits;
    for (int y = 0; y < height; ++y) {
        // A positive rawHeight means bottom-up storage, so picture row 0 reads the last stored
        // row.
        const int stored = rawHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = data + offset + rowSize * stored;
        uint32_t* line = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                case 32:
                case 24: {
                    const uint8_t* px = row + static_cast<size_t>(x) * (bits / 8);
                    // Only 32-bit bitfields use the masks; plain 32 bits takes the B, G and R
                    // bytes and ignores the fourth.
                    if (bits == 32 && bitfields) {
                        const uint32_t v = GetLE32(px, 0);
                        line[x] = (Channel(v, redMask) << 16) | (Channel(v, greenMask) << 8) | Channel(v, blueMask);
                    } else {
                        line[x] = (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
                    }
                    break;
                }
                case 16: {
                    const uint32_t v = GetLE16(row, static_cast<size_t>(x) * 2);
                    line[x] = (Channel(v, redMask) << 16) | (Channel(v, greenMask) << 8) | Channel(v, blueMask);
                    break;
                }
                // The packed index of pixel x at 1, 4 or 8 bits; the table was padded to 2^bits
                // entries, so any index is valid.
                default: line[x] = table[GetPackedIndex(row, x, bits)]; break;
            }
        }
    }
    return bitmap;
}

}  // namespace velmar
