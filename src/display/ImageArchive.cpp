// Reading and writing the image archive ("velmar.dxg") of a picture collection.
#include <cstring>

#include "core/ByteReader.h"
#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/Dib.h"
#include "display/DisplayErrors.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"

namespace velmar {

namespace {

const char* const kImageCarrier = "TPictureCollectionComponent";

// Short reads inside the picture data raise the stream error, not "DIB is invalid".
[[noreturn]] void ShortPictureData() { throw EStreamError("Stream read error"); }

// The graphic's own data that follows a 32-bit length (platform bitmap, JPEG).
std::pair<const uint8_t*, size_t> LengthPrefixed(const uint8_t* data, size_t size) {
    ByteReader in(std::span<const uint8_t>(data, size), ShortPictureData);
    const uint32_t n = in.U32();
    // A length past the end of the data fails in Take with "Stream read error".
    return {in.Take(n), n};
}

// "Picture.Data": the graphic's class name, then its data. Classes this game
// cannot show leave the picture empty.
PictureData DecodePictureData(const std::vector<uint8_t>& bytes) {
    ByteReader in(bytes, ShortPictureData);
    // The class name is a length-prefixed short string, and the graphic's data starts right after
    // it.
    const std::string className = in.ShortString();
    const uint8_t* data = bytes.data() + in.Position();
    const size_t size = in.Remaining();
    if (className == "TDIB") return DecodeDib(data, size);
    if (className == "TBitmap") {
        auto [p, n] = LengthPrefixed(data, size);
        // A zero length stands for an empty graphic and gives an empty picture, not an error.
        if (n == 0) return PictureData{};
        return DecodeBmpFile(p, n);
    }
    if (className == "TJPEGImage") {
        auto [p, n] = LengthPrefixed(data, size);
        if (n == 0) return PictureData{};
        // The JPEG decoder's runtime errors are reported as an invalid graphic. Errors of other
        // kinds pass through unchanged.
        try {
            return DecodeJpeg(p, n);
        } catch (const std::runtime_error&) {
            throw EInvalidGraphic("JPEG image is invalid");
        }
    }
    return PictureData{};  // icons, metafiles and unknown classes draw nothing
}

void ReadItem(TPictureCollectionItem& item, const std::vector<TStreamProperty>& props) {
    // Properties are applied in stream order, so a repeated name overwrites the earlier value.
    // Name goes through SetName so the collection's hash stays in step.
    for (const auto& p : props) {
        if (p.name == "Name")
            item.SetName(StringFromValue(p.value));
        else if (p.name == "PatternHeight")
            item.SetPatternHeight(static_cast<int>(IntegerFromValue(p.value)));
        else if (p.name == "PatternWidth")
            item.SetPatternWidth(static_cast<int>(IntegerFromValue(p.value)));
        else if (p.name == "SkipHeight")
            item.SetSkipHeight(static_cast<int>(IntegerFromValue(p.value)));
        else if (p.name == "SkipWidth")
            item.SetSkipWidth(static_cast<int>(IntegerFromValue(p.value)));
        else if (p.name == "SystemMemory")
            item.SetSystemMemory(BooleanFromValue(p.value));
        else if (p.name == "Transparent")
            item.SetTransparent(BooleanFromValue(p.value));
        else if (p.name == "TransparentColor")
            item.SetTransparentColor(ColorFromValue(p.value));
        else if (p.name == "Picture.Data") {
            // Only a binary value can hold graphic data; any other tag means the stream is
            // malformed.
            if (p.value.tag != vaBinary) throw EStreamError("Invalid stream format");
            item.SetPicture(DecodePictureData(p.value.bytes));
        }
        // Properties of later versions are skipped: their values were read whole.
    }
}

}  // namespace

void TPictureCollection::LoadFromFile(const std::string& path) { LoadArchiveFile(*this, path); }

void TPictureCollection::LoadFromMemory(const std::vector<uint8_t>& bytes) {
    // Clearing first means a load replaces the collection rather than appending to it.
    Clear();
    try {
        const TComponentStream stream = ReadComponentStream(bytes);
        // The carrier class name written by SaveToMemory is the only one accepted.
        if (stream.className != kImageCarrier) throw EStreamError("Invalid stream format");
        for (const auto& p : stream.properties) {
            if (p.name == "List.ColorTable") {
                if (p.value.tag != vaBinary) throw EStreamError("Invalid stream format");
                // The table is zeroed and then overwritten. A shorter table leaves the rest zero,
                // and a longer one is cut at 1024 bytes.
                ColorTable.fill(0);
                if (!p.value.bytes.empty())
                    std::memcpy(ColorTable.data(), p.value.bytes.data(),
                                std::min(p.value.bytes.size(), ColorTable.size()));
            } else if (p.name == "List") {
                if (p.value.tag != vaCollection) throw EStreamError("Invalid stream format");
                // Each element of the collection value becomes a new item, in order.
                for (const auto& props : p.value.items) ReadItem(Add(), props);
            }
        }
    } catch (...) {
        // Items already added from a failed load are dropped, so a load either completes or leaves
        // nothing.
        Clear();
        throw;
    }
    TDXDraw* display = DXDraw();
    // Without an initialised display, surfaces are made later through the list's display
    // notifications.
    if (display && display->Initialized()) {
        Initialize();
        Restore();
    }
}

std::vector<uint8_t> TPictureCollection::SaveToMemory() const {
    TComponentStream stream;
    stream.resourceName = "TPICTURECOLLECTIONCOMPONENT";
    stream.className = kImageCarrier;
    TStreamValue list;
    list.tag = vaCollection;
    for (const auto& item : items_) {
        std::vector<TStreamProperty> props;
        // Only values that differ from an item's defaults are written, in alphabetical order.
        // Transparent defaults to true, so it is written only when false.
        if (!item->Name().empty()) props.push_back({"Name", StringValue(item->Name())});
        if (item->PatternHeight() != 0) props.push_back({"PatternHeight", IntegerValue(item->PatternHeight())});
        if (item->PatternWidth() != 0) props.push_back({"PatternWidth", IntegerValue(item->PatternWidth())});
        if (!item->Picture().Empty()) {
            // The 4 is the short-string length byte for "TDIB", which DecodePictureData reads
            // back.
            std::vector<uint8_t> data{4, 'T', 'D', 'I', 'B'};
            // Every picture is re-encoded as a 24-bit DIB, so items loaded from TBitmap or JPEG
            // data come back as TDIB on the next load.
            const std::vector<uint8_t> dib = EncodeDib24(item->Picture());
            data.insert(data.end(), dib.begin(), dib.end());
            props.push_back({"Picture.Data", BinaryValue(std::move(data))});
        }
        if (item->SkipHeight() != 0) props.push_back({"SkipHeight", IntegerValue(item->SkipHeight())});
        if (item->SkipWidth() != 0) props.push_back({"SkipWidth", IntegerValue(item->SkipWidth())});
        if (item->SystemMemory()) props.push_back({"SystemMemory", BooleanValue(true)});
        if (!item->Transparent()) props.push_back({"Transparent", BooleanValue(false)});
        if (item->TransparentColor() != 0)
            props.push_back({"TransparentColor", IntegerValue(static_cast<int32_t>(item->TransparentColor()))});
        list.items.push_back(std::move(props));
    }
    // The colour table always goes first, and in full.
    stream.properties.push_back(
        {"List.ColorTable", BinaryValue(std::vector<uint8_t>(ColorTable.begin(), ColorTable.end()))});
    stream.properties.push_back({"List", std::move(list)});
    return WriteComponentStream(stream);
}

void TPictureCollection::SaveToFile(const std::string& path) const { WriteWholeFile(path, SaveToMemory()); }

}  // namespace velmar
