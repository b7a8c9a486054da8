/*
 * Parses RIFF WAVE data and keeps named sounds in a collection that loads from and saves to a
 * component stream. ParseRiffWave walks the chunks, reads "fmt ", and on reaching "data" returns a
 * copy cut at the end of that chunk. Each item reports its renames to the collection's 256 hash
 * buckets through Rehash, and FindOrNull searches those buckets. The buckets hold raw pointers
 * into items_, so Clear empties both together. LoadFromMemory builds items from the stream's
 * "List" property, and SaveToMemory writes back only settings that differ from the defaults.
 */
#include "display/WaveCollection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "display/ComponentStream.h"
#include "display/DisplayErrors.h"
#include "display/NameHash.h"

namespace velmar {

namespace {

const char* const kWaveCarrier = "TWaveCollectionComponent";

[[noreturn]] void InvalidWave() { throw EWaveError("Wave is invalid"); }

}  // namespace

uint32_t TWaveFormat::LengthMs() const {
    // Worked in 64 bits so the product cannot overflow. For example, 44100 Hz with a block of 4
    // gives 176400 bytes a second, so 352800 data bytes last 2000 ms.
    const uint64_t bytesPerSecond = static_cast<uint64_t>(rate) * static_cast<uint64_t>(blockAlign);
    if (bytesPerSecond == 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(dataBytes) * 1000 / bytesPerSecond);
}

std::vector<uint8_t> ParseRiffWave(const uint8_t* data, size_t size, TWaveFormat& format) {
    ByteReader in(std::span<const uint8_t>(data, size), InvalidWave);
    if (in.Chars(4) != "RIFF") InvalidWave();
    in.Skip(4);  // the RIFF size: the chunks are read, not counted
    if (in.Chars(4) != "WAVE") InvalidWave();
    format = TWaveFormat{};
    bool haveFormat = false;
    // A chunk header needs 8 bytes. With fewer left, the loop ends and the wave is invalid because
    // no data chunk was found.
    while (in.Remaining() >= 8) {
        const std::string id = in.Chars(4);
        const uint32_t length = in.U32();
        const uint8_t* body = in.Take(length);
        if (id == "fmt ") {
            // The fields read need 16 bytes. Any longer tail of a larger fmt chunk is ignored.
            if (length < 16) InvalidWave();
            ByteReader fields(std::span<const uint8_t>(body, length), InvalidWave);
            format.formatTag = fields.U16();
            format.channels = fields.U16();
            // Clamped so the rate stays a positive int.
            format.rate = static_cast<int>(std::min<uint32_t>(fields.U32(), 0x7FFFFFFF));
            fields.Skip(4);  // bytes per second: the rate and block size say it
            format.blockAlign = fields.U16();
            format.bits = fields.U16();
            haveFormat = true;
        } else if (id == "data") {
            // Data before fmt, or a zero channel count, rate or block size, is refused. This also
            // keeps the divisor in LengthMs nonzero.
            if (!haveFormat || format.channels == 0 || format.rate == 0 || format.blockAlign == 0) InvalidWave();
            format.dataBytes = length;
            // Reading stops at the end of the data; what follows is not kept.
            const size_t end = in.Position();
            ByteWriter riff(end);
            riff.Bytes(data, end);
            // The RIFF size excludes the 8-byte "RIFF" and size header. For example, end 1044
            // stores 1036.
            riff.PatchU32(4, static_cast<uint32_t>(end - 8));
            return riff.Take();
        }
        // Chunks of odd length are padded to an even one.
        if (length & 1) {
            // A pad byte missing at the very end ends the walk.
            if (in.Remaining() == 0) break;
            in.Skip(1);
        }
    }
    InvalidWave();
}

// --- items and collection -----------------------------------------------------

void TWaveCollectionItem::SetName(const std::string& name) {
    // Rehash is called before name_ changes because it needs the old name to find the bucket
    // holding this item.
    collection_.Rehash(this, name_, name);
    name_ = name;
}

void TWaveCollectionItem::SetRiffWave(const std::vector<uint8_t>& riff) {
    // Parsing into locals means an invalid wave throws before the item's sound or format changes.
    TWaveFormat format;
    std::vector<uint8_t> bytes = ParseRiffWave(riff.data(), riff.size(), format);
    riffWave_ = std::move(bytes);
    format_ = format;
}

TWaveCollectionItem& TWaveCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range(FormatText("List index out of bounds (%d)", index));
    return *items_[static_cast<size_t>(index)];
}

TWaveCollectionItem& TWaveCollection::Add() {
    items_.push_back(std::make_unique<TWaveCollectionItem>(*this));
    return *items_.back();
}

void TWaveCollection::Clear() {
    items_.clear();
    for (auto& b : buckets_) b.clear();
}

void TWaveCollection::Rehash(TWaveCollectionItem* item, const std::string& oldName, const std::string& newName) {
    if (!oldName.empty()) {
        // An empty name is never put in a bucket, so nothing is removed for one.
        auto& chain = buckets_[static_cast<size_t>(NameHash(oldName))];
        chain.erase(std::remove(chain.begin(), chain.end(), item), chain.end());
    }
    if (!newName.empty()) buckets_[static_cast<size_t>(NameHash(newName))].push_back(item);
}

TWaveCollectionItem* TWaveCollection::FindOrNull(const std::string& name) const {
    const auto& chain = buckets_[static_cast<size_t>(NameHash(name))];
    // Searching from the back means the most recently named item wins among items with the same
    // name.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SameName((*it)->Name(), name)) return *it;
    return nullptr;
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) const {
    TWaveCollectionItem* item = FindOrNull(name);
    if (!item) throw ECollectionError(FormatText("Wave '%s' not found", name.c_str()));
    return *item;
}

void TWaveCollection::LoadFromFile(const std::string& path) { LoadArchiveFile(*this, path); }

void TWaveCollection::LoadFromMemory(const std::vector<uint8_t>& bytes) {
    Clear();
    try {
        const TComponentStream stream = ReadComponentStream(bytes);
        if (stream.className != kWaveCarrier) throw EStreamError("Invalid stream format");
        for (const auto& p : stream.properties) {
            // Other properties of the stream are ignored, as are unknown item properties below.
            if (p.name != "List") continue;
            if (p.value.tag != vaCollection) throw EStreamError("Invalid stream format");
            for (const auto& props : p.value.items) {
                TWaveCollectionItem& item = Add();
                for (const auto& q : props) {
                    if (q.name == "Name") {
                        item.SetName(StringFromValue(q.value));
                    } else if (q.name == "Looped") {
                        item.Looped = BooleanFromValue(q.value);
                    } else if (q.name == "MaxPlayingCount") {
                        item.MaxPlayingCount = static_cast<int>(IntegerFromValue(q.value));
                    } else if (q.name == "Wave.WAVE") {
                        if (q.value.tag != vaBinary) throw EStreamError("Invalid stream format");
                        const auto& block = q.value.bytes;
                        // The RIFF file, possibly behind a 32-bit length of its own.
                        if (block.size() >= 8 && std::memcmp(block.data(), "RIFF", 4) != 0 &&
                            std::memcmp(block.data() + 4, "RIFF", 4) == 0) {
                            const uint32_t n = ByteReader::LoadU32(block.data());
                            // A length longer than what follows the prefix is invalid.
                            if (n > block.size() - 4) InvalidWave();
                            item.SetRiffWave(std::vector<uint8_t>(block.begin() + 4, block.begin() + 4 + n));
                        } else {
                            item.SetRiffWave(block);
                        }
                    }
                }
            }
        }
    } catch (...) {
        // Clearing again means a failed load never leaves a partial collection, even if items were
        // already added.
        Clear();
        throw;
    }
}

std::vector<uint8_t> TWaveCollection::SaveToMemory() const {
    TComponentStream stream;
    stream.resourceName = "TWAVECOLLECTIONCOMPONENT";
    stream.className = kWaveCarrier;
    TStreamValue list;
    list.tag = vaCollection;
    for (const auto& item : items_) {
        std::vector<TStreamProperty> props;
        // Default settings are omitted, and loading leaves missing ones at those defaults, so a
        // save and reload gives the same items.
        if (!item->Name().empty()) props.push_back({"Name", StringValue(item->Name())});
        if (item->Looped) props.push_back({"Looped", BooleanValue(true)});
        if (item->MaxPlayingCount != 0) props.push_back({"MaxPlayingCount", IntegerValue(item->MaxPlayingCount)});
        // The wave is written without a length prefix, so it reloads through the plain branch.
        if (!item->RiffWave().empty()) props.push_back({"Wave.WAVE", BinaryValue(item->RiffWave())});
        list.items.push_back(std::move(props));
    }
    stream.properties.push_back({"List", std::move(list)});
    return WriteComponentStream(stream);
}

void TWaveCollection::SaveToFile(const std::string& path) const { WriteWholeFile(path, SaveToMemory()); }

}  // namespace velmar
