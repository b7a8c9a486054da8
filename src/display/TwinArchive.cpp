/*
 * Reads twin archives and hands their images to the art. ReadTwinArchive checks the header, then
 * reads each entry's name, sizes and PNG bytes and decodes the PNG rows into a SharpImage of that
 * scale. LoadTwins reads the file up to a byte cap, parses it, and gives each entry to the
 * collection item of the same name through SetTwin. Damage inside the parse is raised as
 * std::runtime_error, and LoadTwins turns every such error into its trouble text instead of
 * throwing.
 */
#include "display/TwinArchive.h"

#include <cstring>
#include <stdexcept>

#include "core/ByteReader.h"
#include "core/FileUtil.h"
#include "display/ImageList.h"
#include "display/PictureBudget.h"
#include "display/Png.h"

namespace velmar {

namespace {

constexpr char kMagic[] = "VELMARTW";
// sizeof counts the terminating NUL, so only the 8 letters are compared.
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr uint32_t kVersion = 1;
// Far more than the game's art at 4x (a few tens of megabytes).
constexpr size_t kMaxTwinArchiveBytes = size_t{256} << 20;
// No image of the game has this many; a count beyond it is damage.
constexpr uint32_t kMaxTwinImages = 4096;

[[noreturn]] void Damaged() { throw std::runtime_error("the twin archive is damaged"); }

}  // namespace

std::string TwinArchiveName(int scale) { return "velmar-" + std::to_string(scale) + "x.twins"; }

std::vector<TwinEntry> ReadTwinArchive(const std::vector<uint8_t>& bytes, int scale) {
    if (scale < 2 || scale > MaxRenderScale) throw std::runtime_error("the twin archive is of no sharp scale");
    // Damaged is the reader's failure handler, so running out of bytes raises the same damage
    // error.
    ByteReader in(bytes, Damaged);
    if (std::memcmp(in.Take(kMagicSize), kMagic, kMagicSize) != 0) Damaged();
    if (in.U32() != kVersion) throw std::runtime_error("the twin archive is of another version");
    if (in.U32() != static_cast<uint32_t>(scale)) throw std::runtime_error("the twin archive is of another scale");
    const uint32_t count = in.U32();
    if (count > kMaxTwinImages) Damaged();
    std::vector<TwinEntry> entries;
    uint64_t decoded = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TwinEntry entry;
        entry.name = in.ShortString();
        const uint32_t width = in.U32(), height = in.U32(), size = in.U32();
        const uint8_t* png = in.Take(size);
        // The sizes are checked after Take, so an entry's PNG bytes are already skipped. A twin
        // must be a whole multiple of the scale on each side.
        if (width == 0 || height == 0 || width % scale != 0 || height % scale != 0) Damaged();
        // Told by the sizes before a pixel is decoded: what all the twins take.
        decoded += uint64_t{4} * width * height;
        if (decoded > PictureDecodeBudget) Damaged();
        auto image = std::make_shared<SharpImage>();
        image->scale = scale;
        image->width = static_cast<int>(width);
        image->height = static_cast<int>(height);
        image->pixels.reserve(static_cast<size_t>(width) * height);
        try {
            const PngHeader header = ReadPngHeader(png, size);
            if (header.width != image->width || header.height != image->height || header.wholePictureBytes != 0)
                Damaged();
            // The first callback is ignored. Each decoded row appends exactly width pixels to the
            // reserved store.
            DecodePngRowsWithAlpha(
                png, size, [](int, int) {},
                [&](const uint32_t* row) { image->pixels.insert(image->pixels.end(), row, row + width); });
        } catch (const std::runtime_error&) {
            // A PNG error is re-raised as archive damage, so callers see a single message.
            Damaged();
        }
        entry.image = std::move(image);
        entries.push_back(std::move(entry));
    }
    // Trailing bytes after the last entry count as damage.
    if (in.Remaining() != 0) Damaged();
    return entries;
}

TwinLoad LoadTwins(TPictureCollection& images, const std::string& path, int scale) {
    TwinLoad load;
    std::vector<uint8_t> bytes;
    const FileRead read = ReadFileBytes(path, kMaxTwinArchiveBytes, bytes);
    // A missing file leaves given at 0 and trouble empty.
    if (read == FileRead::CannotOpen) return load;
    if (read != FileRead::Done) {
        load.trouble = path + ": " + (read == FileRead::TooLarge ? "too large" : "cannot be read");
        return load;
    }
    std::vector<TwinEntry> entries;
    try {
        entries = ReadTwinArchive(bytes, scale);
    } catch (const std::runtime_error& e) {
        load.trouble = path + ": " + e.what();
        return load;
    }
    // Frees the file's bytes before the images are handed out, because the decoded entries hold
    // all that is needed.
    bytes = {};
    int misfits = 0;
    for (TwinEntry& entry : entries) {
        TPictureCollectionItem* item = images.FindOrNull(entry.name);
        // Entries naming no image of the collection are skipped without counting as misfits.
        if (!item) continue;
        if (item->SetTwin(std::move(entry.image)))
            ++load.given;
        else
            ++misfits;
    }
    if (misfits > 0)
        load.trouble = path + ": " + std::to_string(misfits) + " images are not " + std::to_string(scale) +
                       " times the size of the art they twin";
    return load;
}

}  // namespace velmar
