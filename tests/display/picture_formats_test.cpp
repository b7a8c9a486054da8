/*
 * Checks the table of picture formats. Each row must keep rules that let a file be recognised
 * unambiguously from its leading bytes. JPEG and PNG files built at run time must be recognised,
 * then read by their own row's header reader and row decoder. File-name endings must match
 * regardless of case, the names must join into one sentence, and the packaging files the build
 * writes must list exactly the table's MIME types. The tests share nothing but the Grey helper,
 * and each reads the table afresh from PictureFormats().
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/PictureFormats.h"
#include "display/Png.h"
#include "support/JpegWriter.h"

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;

PictureData Grey(int w, int h) {
    PictureData p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<size_t>(w) * h, 0x808080);
    return p;
}

// Rules every row must keep, so a new format cannot be told apart wrongly.
TEST(PictureFormats, RowsAreConsistent) {
    std::set<std::string_view> endings, mimeTypes;
    const auto formats = PictureFormats();
    ASSERT_FALSE(formats.empty());
    for (const PictureFormatInfo& row : formats) {
        SCOPED_TRACE(std::string(row.name));
        // FormatInfo must hand back this very row, not a copy, so each format value leads to
        // exactly one row.
        EXPECT_EQ(&FormatInfo(row.format), &row);
        EXPECT_FALSE(row.signature.empty());
        EXPECT_LE(row.signature.size(), LongestPictureSignature());
        EXPECT_TRUE(mimeTypes.insert(row.mimeType).second);
        // Only the first extension is required; later empty slots are skipped in the loop below.
        EXPECT_FALSE(row.extensions[0].empty());
        for (std::string_view ending : row.extensions) {
            if (ending.empty()) continue;
            EXPECT_EQ(ending[0], '.');
            // Endings are kept lowercase, which is what lets "Sunset.JPEG" and "a.b.Png" match in
            // the endings test.
            for (char c : ending) EXPECT_FALSE(c >= 'A' && c <= 'Z') << ending;
            EXPECT_TRUE(endings.insert(ending).second) << ending << " belongs to two formats";
        }
        // No signature is the start of another's: the first match decides.
        for (const PictureFormatInfo& other : formats) {
            if (&other == &row) continue;
            // Takes as many leading bytes of the other signature as this one has. For example,
            // "AB" here against "ABC" there would fail, because a file starting "ABC" would be
            // claimed by whichever row came first.
            EXPECT_NE(other.signature.substr(0, row.signature.size()), row.signature) << other.name;
        }
        EXPECT_NE(row.readHeader, nullptr);
        EXPECT_NE(row.decodeRows, nullptr);
    }
}

// Each format's real file is known by its bytes, and its own decoder reads it.
TEST(PictureFormats, RealFilesAreToldApartAndDecoded) {
    const Bytes jpeg = testing::EncodeJpeg(Grey(12, 7));
    const Bytes png = EncodePng(Grey(5, 9), {});
    const struct {
        const Bytes& bytes;
        PictureFormat format;
        int width, height;
    } cases[] = {{jpeg, PictureFormat::Jpeg, 12, 7}, {png, PictureFormat::Png, 5, 9}};
    for (const auto& c : cases) {
        const PictureFormatInfo* found = FormatOfBytes(c.bytes.data(), c.bytes.size());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->format, c.format);
        const StoredPictureHeader header = found->readHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        int rows = 0, width = 0;
        // The first callback reports the width once the size is known and the second runs once per
        // row, so counting calls shows every row was delivered.
        found->decodeRows(
            c.bytes.data(), c.bytes.size(), 8, 0, [&](int w, int) { width = w; }, [&](const uint32_t*) { ++rows; });
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(rows, c.height);
        // One byte short of its signature is no picture at all.
        const size_t cut = found->signature.size() - 1;
        EXPECT_EQ(FormatOfBytes(c.bytes.data(), cut), nullptr);
    }
    // Leading bytes of a format the table does not hold must give null, as must an empty buffer.
    const Bytes text{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    EXPECT_EQ(FormatOfBytes(text.data(), text.size()), nullptr);
    EXPECT_EQ(FormatOfBytes(nullptr, 0), nullptr);
}

TEST(PictureFormats, FileNameEndings) {
    const struct {
        const char* name;
        const PictureFormatInfo* format;
        const char* extension;
    } cases[] = {
        {"Sunset.jpg", &FormatInfo(PictureFormat::Jpeg), ".jpg"},
        {"Sunset.JPEG", &FormatInfo(PictureFormat::Jpeg), ".JPEG"},
        {"a.b.Png", &FormatInfo(PictureFormat::Png), ".Png"},
        {"Sunset.jpg.txt", nullptr, ""},
        {"Sunset_jpg", nullptr, ""},
        {"jpeg", nullptr, ""},
        {"", nullptr, ""},
    };
    // Only the ending after the last dot counts, so "Sunset.jpg.txt" matches nothing.
    // PictureExtension returns the ending in the name's own case when a format matches, and an
    // empty string when none does.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatOfFileName(c.name), c.format) << c.name;
        EXPECT_EQ(PictureExtension(c.name), c.extension) << c.name;
    }
}

// "JPEG or PNG": every name once, the last after "or".
TEST(PictureFormats, NamesForASentence) {
    const std::string names = PictureFormatNames();
    const auto formats = PictureFormats();
    for (const PictureFormatInfo& row : formats) EXPECT_NE(names.find(row.name), std::string::npos) << row.name;
    const std::string last(formats.back().name);
    if (formats.size() > 1) {
        EXPECT_TRUE(names.ends_with(" or " + last)) << names;
    }
    // " or " may appear at most once, so the earlier names are joined some other way; with a
    // single format both finds give npos.
    EXPECT_EQ(names.find(" or "), names.rfind(" or "));
}

// The desktop entry and the metainfo are written by the build from the
// table: they offer the game for exactly the formats it opens.
TEST(PictureFormats, PackagingListsTheTablesMimeTypes) {
    std::string desktopList, mediaTypes;
    for (const PictureFormatInfo& row : PictureFormats()) {
        desktopList += std::string(row.mimeType) + ";";
        mediaTypes += "<mediatype>" + std::string(row.mimeType) + "</mediatype>";
    }
    const std::string packaging = std::string(VELMAR_BIN_DIR) + "/../packaging/";
    std::ifstream desktop(packaging + "velmar.desktop");
    ASSERT_TRUE(desktop) << "the build writes " << packaging << "velmar.desktop";
    std::string line, mimeLine;
    // The last MimeType= line wins, and it must hold the table's types in table order, each
    // followed by a semicolon.
    while (std::getline(desktop, line))
        if (line.rfind("MimeType=", 0) == 0) mimeLine = line;
    EXPECT_EQ(mimeLine, "MimeType=" + desktopList);

    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(packaging)) {
        if (entry.path().string().find(".metainfo.xml") == std::string::npos) continue;
        found = true;
        std::ifstream in(entry.path());
        std::string listed, text;
        // Each line is kept from "<mediatype>" to its end and lines are joined without breaks, so
        // each entry must sit alone at the end of its line to match.
        while (std::getline(in, text)) {
            const size_t at = text.find("<mediatype>");
            if (at != std::string::npos) listed += text.substr(at);
        }
        EXPECT_EQ(listed, mediaTypes);
    }
    // At least one metainfo file must exist; otherwise the loop above would pass having checked
    // nothing.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmar
