#include "display/WaveCollection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "display/ComponentStream.h"
#include "display/DisplayErrors.h"
#include "display/NameHash.h"

namespace velmar {

namespace {

const char* const kWaveCarrier = "TWaveCollectionComponent";

[[noreturn]] void InvalidWave() { throw EWaveError("Wave is invalid"); }

uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

uint32_t TWaveFormat::LengthMs() const {
    const uint64_t bytesPerSecond = static_cast<uint64_t>(rate) * static_cast<uint64_t>(blockAlign);
    if (bytesPerSecond == 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(dataBytes) * 1000 / bytesPerSecond);
}

std::vector<uint8_t> ParseRiffWave(const uint8_t* data, size_t size, TWaveFormat& format) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) InvalidWave();
    format = TWaveFormat{};
    bool haveFormat = false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* chunk = data + pos;
        const uint32_t length = U32At(chunk + 4);
        if (length > size - pos - 8) InvalidWave();
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) InvalidWave();
            format.formatTag = U16At(body);
            format.channels = U16At(body + 2);
            format.rate = static_cast<int>(std::min<uint32_t>(U32At(body + 4), 0x7FFFFFFF));
            format.blockAlign = U16At(body + 12);
            format.bits = U16At(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || format.channels == 0 || format.rate == 0 || format.blockAlign == 0) InvalidWave();
            format.dataBytes = length;
            // Reading stops at the end of the data; what follows is not kept.
            const size_t end = pos + 8 + length;
            std::vector<uint8_t> riff(data, data + end);
            const uint32_t riffSize = static_cast<uint32_t>(end - 8);
            for (int i = 0; i < 4; ++i) riff[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
            return riff;
        }
        pos += 8 + static_cast<size_t>(length) + (length & 1);
        if (pos > size) break;
    }
    InvalidWave();
}

// --- items and collection -----------------------------------------------------

void TWaveCollectionItem::SetName(const std::string& name) {
    collection_.Rehash(this, name_, name);
    name_ = name;
}

void TWaveCollectionItem::SetRiffWave(const std::vector<uint8_t>& riff) {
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
        auto& chain = buckets_[static_cast<size_t>(NameHash(oldName))];
        chain.erase(std::remove(chain.begin(), chain.end(), item), chain.end());
    }
    if (!newName.empty()) buckets_[static_cast<size_t>(NameHash(newName))].push_back(item);
}

TWaveCollectionItem* TWaveCollection::FindOrNull(const std::string& name) const {
    const auto& chain = buckets_[static_cast<size_t>(NameHash(name))];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SameName((*it)->Name(), name)) return *it;
    return nullptr;
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) const {
    TWaveCollectionItem* item = FindOrNull(name);
    if (!item) throw ECollectionError(FormatText("Wave '%s' not found", name.c_str()));
    return *item;
}

void TWaveCollection::LoadFromFile(const std::string& path) {
    // An archive that cannot be opened leaves the collection as it was.
    std::ifstream file = OpenForReading(path);
    Clear();
    LoadFromMemory(ReadAll(file));
}

void TWaveCollection::LoadFromMemory(const std::vector<uint8_t>& bytes) {
    Clear();
    try {
        const TComponentStream stream = ReadComponentStream(bytes);
        if (stream.className != kWaveCarrier) throw EStreamError("Invalid stream format");
        for (const auto& p : stream.properties) {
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
                            const uint32_t n = U32At(block.data());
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
        if (!item->Name().empty()) props.push_back({"Name", StringValue(item->Name())});
        if (item->Looped) props.push_back({"Looped", BooleanValue(true)});
        if (item->MaxPlayingCount != 0) props.push_back({"MaxPlayingCount", IntegerValue(item->MaxPlayingCount)});
        if (!item->RiffWave().empty()) props.push_back({"Wave.WAVE", BinaryValue(item->RiffWave())});
        list.items.push_back(std::move(props));
    }
    stream.properties.push_back({"List", std::move(list)});
    return WriteComponentStream(stream);
}

void TWaveCollection::SaveToFile(const std::string& path) const { WriteWholeFile(path, SaveToMemory()); }

}  // namespace velmar
