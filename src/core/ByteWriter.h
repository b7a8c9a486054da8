// Writing the game's binary files: little-endian numbers and strings
// appended to a block of bytes that is then written out whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { bytes_.reserve(reserve); }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void Chars(std::string_view s) { Bytes(s.data(), s.size()); }
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    // A length byte, then the characters; a longer string is cut to 255.
    void ShortString(std::string_view s) {
        const size_t n = s.size() > 255 ? 255 : s.size();
        U8(static_cast<uint8_t>(n));
        Bytes(s.data(), n);
    }
    // Fills in a 32-bit number at a place already written (a size known
    // only once what follows it is written).
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& View() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
    std::string TakeString() {
        std::string s(bytes_.begin(), bytes_.end());
        bytes_.clear();
        return s;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace velmar
