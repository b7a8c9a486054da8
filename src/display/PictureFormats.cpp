/*
 * Keeps the table of picture formats the game accepts and adapts each decoder to the table's
 * common header and row signatures. Lookups by first bytes, by file-name ending, by extension and
 * for the list of names all walk this one table in order, so the order of its rows decides which
 * match wins.
 */
#include "display/PictureFormats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "display/Jpeg.h"
#include "display/Png.h"

namespace velmar {

namespace {

// The EXIF orientation comes only from JPEG headers; the scan bytes are handed on as the JPEG
// reader measured them.
StoredPictureHeader JpegStoredHeader(const uint8_t* data, size_t size) {
    const JpegHeader jpeg = ReadJpegHeader(data, size);
    return {jpeg.width, jpeg.height, jpeg.orientation, jpeg.wholePictureBytes};
}

void JpegRows(const uint8_t* data, size_t size, int eighths, uint32_t /*backdropRgb: JPEG has no transparency*/,
              const PictureRowsBegin& begin, const PictureRow& row) {
    DecodeJpegRows(data, size, eighths, begin, row);
}

// PNG carries no orientation here, so it is always 1 (as stored).
StoredPictureHeader PngStoredHeader(const uint8_t* data, size_t size) {
    const PngHeader png = ReadPngHeader(data, size);
    return {png.width, png.height, 1, png.wholePictureBytes};
}

// The PNG decoder always works at full size, so `eighths` is dropped; only the backdrop reaches
// it.
void PngRows(const uint8_t* data, size_t size, int /*eighths*/, uint32_t backdropRgb, const PictureRowsBegin& begin,
             const PictureRow& row) {
    DecodePngRows(data, size, begin, row, nullptr, backdropRgb);
}

// One row a format. A new format is a row here (with its decoder beside
// Jpeg.cpp and Png.cpp) and a value of PictureFormat.
constexpr PictureFormatInfo kFormats[] = {
    {
        .format = PictureFormat::Jpeg,
        .name = "JPEG",
        .mimeType = "image/jpeg",
        .extensions = {".jpg", ".jpeg", ""},
        .signature = std::string_view("\xFF\xD8\xFF", 3),
        .readHeader = JpegStoredHeader,
        .decodeRows = JpegRows,
        .decodesAtEighths = true,
    },
    {
        .format = PictureFormat::Png,
        .name = "PNG",
        .mimeType = "image/png",
        .extensions = {".png", "", ""},
        .signature = std::string_view("\x89PNG\r\n\x1A\n", 8),
        .readHeader = PngStoredHeader,
        .decodeRows = PngRows,
        .decodesAtEighths = false,
    },
};

// An empty ending never matches, so the table's unused extension places cannot claim every name.
bool EndsWithNoCase(std::string_view name, std::string_view ending) {
    if (ending.empty() || name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::span<const PictureFormatInfo> PictureFormats() { return kFormats; }

const PictureFormatInfo& FormatInfo(PictureFormat format) {
    for (const PictureFormatInfo& info : kFormats)
        if (info.format == format) return info;
    // The loop finds a row for every listed format, so this return is not reached by those values.
    return kFormats[0];  // every value of PictureFormat has its row
}

// The first row whose whole signature begins the data wins. Data shorter than a signature cannot
// match that row.
const PictureFormatInfo* FormatOfBytes(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    for (const PictureFormatInfo& info : kFormats)
        if (size >= info.signature.size() && std::memcmp(data, info.signature.data(), info.signature.size()) == 0)
            return &info;
    return nullptr;
}

// Computed from the table each call, so a new row with a longer signature raises it without
// further change.
size_t LongestPictureSignature() {
    size_t longest = 0;
    for (const PictureFormatInfo& info : kFormats) longest = std::max(longest, info.signature.size());
    return longest;
}

// Rows are tried in table order and each row's endings in order; the first ending that matches in
// any case decides.
const PictureFormatInfo* FormatOfFileName(std::string_view name) {
    for (const PictureFormatInfo& info : kFormats)
        for (std::string_view ending : info.extensions)
            if (EndsWithNoCase(name, ending)) return &info;
    return nullptr;
}

// The longest matching ending is cut from `name` itself, keeping its case: "photo.JPEG" gives
// ".JPEG".
std::string_view PictureExtension(std::string_view name) {
    std::string_view longest;
    for (const PictureFormatInfo& info : kFormats)
        for (std::string_view ending : info.extensions)
            if (EndsWithNoCase(name, ending) && ending.size() > longest.size()) longest = ending;
    return longest.empty() ? longest : name.substr(name.size() - longest.size());
}

// With two rows this gives "JPEG" and then " or PNG". With three, a comma comes before the second
// name and " or " before the last.
std::string PictureFormatNames() {
    std::string names;
    const size_t count = std::size(kFormats);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += kFormats[i].name;
    }
    return names;
}

}  // namespace velmar
