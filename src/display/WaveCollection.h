// The sound archive ("sounds.dxg") as data: named RIFF WAVE sounds with their
// play settings. The audio side makes buffers from these.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmar {

class TWaveCollection;

struct TWaveFormat {
    int formatTag = 0;  // 1 = PCM
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
    uint32_t dataBytes = 0;
    // Length of the samples in milliseconds (0 when the format is unusable).
    uint32_t LengthMs() const;
};

// Checks a RIFF WAVE file and reads its format; "Wave is invalid" when it
// does not start with "RIFF" and "WAVE" or lacks a usable "fmt " or "data"
// chunk. Returns the bytes up to the end of the data chunk.
std::vector<uint8_t> ParseRiffWave(const uint8_t* data, size_t size, TWaveFormat& format);

class TWaveCollectionItem {
public:
    explicit TWaveCollectionItem(TWaveCollection& collection) : collection_(collection) {}
    TWaveCollectionItem(const TWaveCollectionItem&) = delete;
    TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    bool Looped = false;
    int MaxPlayingCount = 0;

    const std::vector<uint8_t>& RiffWave() const { return riffWave_; }
    const TWaveFormat& Format() const { return format_; }
    int Bits() const { return format_.bits; }
    uint32_t DataBytes() const { return format_.dataBytes; }
    // Checks and stores a whole RIFF file ("Wave is invalid").
    void SetRiffWave(const std::vector<uint8_t>& riff);

private:
    TWaveCollection& collection_;
    std::string name_;
    std::vector<uint8_t> riffWave_;
    TWaveFormat format_;
};

class TWaveCollection {
public:
    TWaveCollection() = default;
    TWaveCollection(const TWaveCollection&) = delete;
    TWaveCollection& operator=(const TWaveCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TWaveCollectionItem& Items(int index) const;  // std::out_of_range outside 0..Count-1
    TWaveCollectionItem& operator[](int index) const { return Items(index); }
    TWaveCollectionItem& Add();
    void Clear();
    // "Wave '%s' not found" when no item has the name; the last named wins.
    TWaveCollectionItem& Find(const std::string& name) const;
    TWaveCollectionItem* FindOrNull(const std::string& name) const;

    // Loading clears the collection first; on any error it stays cleared.
    void LoadFromFile(const std::string& path);
    void LoadFromMemory(const std::vector<uint8_t>& bytes);
    void SaveToFile(const std::string& path) const;
    std::vector<uint8_t> SaveToMemory() const;

private:
    friend class TWaveCollectionItem;
    void Rehash(TWaveCollectionItem* item, const std::string& oldName, const std::string& newName);

    std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
    std::array<std::vector<TWaveCollectionItem*>, 256> buckets_{};
};

}  // namespace velmar
