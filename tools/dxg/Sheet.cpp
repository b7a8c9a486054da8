/*
 * Builds one picture showing every image of a collection in a grid of at most five columns. Each
 * cell holds a framed thumbnail plus two text lines: the name, and the pixel size with the pattern
 * count. Thumbnails are scaled down by nearest-neighbour sampling and centred, and labels are
 * drawn with DrawTinyText. An empty collection still yields a single blank cell.
 */
#include "Sheet.h"

#include <algorithm>
#include <string>

#include "TinyFont.h"

namespace velmar::dxg {

namespace {
constexpr int kThumbWidth = 180;
constexpr int kThumbHeight = 135;
// Room for two text lines, each one glyph high with a 3-pixel gap above it.
constexpr int kLabelHeight = 2 * (kGlyphHeight + 3);
constexpr int kCellWidth = kThumbWidth + 12;
constexpr int kCellHeight = kThumbHeight + kLabelHeight + 12;
constexpr int kColumns = 5;
constexpr uint32_t kBackground = 0x303030;
constexpr uint32_t kFrame = 0x5A5A5A;
constexpr uint32_t kLabel = 0xFFD0B7;
constexpr uint32_t kDetail = 0xA0A0A0;
}  // namespace

PictureData MakeContactSheet(const TPictureCollection& images) {
    // Clamping to 1 keeps an empty collection from producing a zero-sized sheet.
    const int count = std::max(images.Count(), 1);
    const int columns = std::min(count, kColumns);
    // For example, 12 images give 5 columns and 3 rows; 3 images give 3 columns and 1 row.
    const int rows = (count + kColumns - 1) / kColumns;
    PictureData sheet;
    sheet.width = columns * kCellWidth;
    sheet.height = rows * kCellHeight;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, kBackground);

    for (int i = 0; i < images.Count(); ++i) {
        const TPictureCollectionItem& item = images[i];
        // The 12 spare pixels of a cell leave a 6-pixel margin on each side; the frame is drawn
        // one pixel outside the thumbnail area.
        const int cellX = (i % kColumns) * kCellWidth + 6;
        const int cellY = (i / kColumns) * kCellHeight + 6;
        for (int x = cellX - 1; x <= cellX + kThumbWidth; ++x) {
            sheet.At(x, cellY - 1) = kFrame;
            sheet.At(x, cellY + kThumbHeight) = kFrame;
        }
        for (int y = cellY - 1; y <= cellY + kThumbHeight; ++y) {
            sheet.At(cellX - 1, y) = kFrame;
            sheet.At(cellX + kThumbWidth, y) = kFrame;
        }
        const PictureData& pic = item.Picture();
        if (!pic.Empty()) {
            // Shrunk to fit (never enlarged), nearest neighbour, centred.
            const double scale = std::min(
                {1.0, static_cast<double>(kThumbWidth) / pic.width, static_cast<double>(kThumbHeight) / pic.height});
            const int w = std::max(1, static_cast<int>(pic.width * scale));
            const int h = std::max(1, static_cast<int>(pic.height * scale));
            const int ox = cellX + (kThumbWidth - w) / 2, oy = cellY + (kThumbHeight - h) / 2;
            // The source coordinate x*width/w is computed in 64 bits so the product cannot
            // overflow int for large pictures.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    sheet.At(ox + x, oy + y) = pic.At(static_cast<int>(static_cast<int64_t>(x) * pic.width / w),
                                                      static_cast<int>(static_cast<int64_t>(y) * pic.height / h));
        }
        // Unnamed items are labelled by their index, e.g. "#4".
        const std::string name = item.Name().empty() ? "#" + std::to_string(i) : item.Name();
        // 180 / 6 = 30 characters fit under a thumbnail; longer names are cut.
        const int maxChars = kThumbWidth / kGlyphAdvance;
        DrawTinyText(sheet, cellX, cellY + kThumbHeight + 3, name.substr(0, maxChars), kLabel);
        std::string detail = std::to_string(pic.width) + "x" + std::to_string(pic.height);
        const int patterns = static_cast<int>(item.PatternGrid().size());
        // The pattern count is shown only when the image is split into more than one pattern.
        if (patterns > 1) detail += " (" + std::to_string(patterns) + ")";
        DrawTinyText(sheet, cellX, cellY + kThumbHeight + 3 + kGlyphHeight + 3, detail, kDetail);
    }
    return sheet;
}

}  // namespace velmar::dxg
