// Reading the game's binary files: little-endian numbers and strings taken
// from a block of bytes already in memory. No read goes past the end: each
// reader of a file names what it raises then, so a damaged file of each kind
// keeps its own message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmar {

class ByteReader {
public:
    // Called when a read would go past the end; it throws the file's own
    // error (a handler that returns is treated as a fault of the game).
    using ShortReadHandler = void (*)();

    ByteReader(std::span<const uint8_t> bytes, ShortReadHandler onShort, size_t position = 0)
        : bytes_(bytes), onShort_(onShort), pos_(position > bytes.size() ? bytes.size() : position) {}
    ByteReader(std::string_view bytes, ShortReadHandler onShort)
        : ByteReader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), onShort) {}

    size_t Remaining() const { return bytes_.size() - pos_; }
    size_t Position() const { return pos_; }

    // The next n bytes; the reader moves past them.
    const uint8_t* Take(size_t n) {
        Need(n);
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Skip(size_t n) { Take(n); }
    uint8_t Peek() {
        Need(1);
        return bytes_[pos_];
    }

    uint8_t U8() { return *Take(1); }
    uint16_t U16() { return LoadU16(Take(2)); }
    uint32_t U32() { return LoadU32(Take(4)); }
    uint64_t U64() {
        const uint64_t low = U32();
        return low | (static_cast<uint64_t>(U32()) << 32);
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }

    std::string Chars(size_t n) {
        const uint8_t* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    // A length byte, then that many characters.
    std::string ShortString() { return Chars(U8()); }

    // Little-endian numbers at a place the caller has already checked.
    static uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t LoadU32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }

private:
    void Need(size_t n) {
        if (n <= Remaining()) return;
        onShort_();
        throw std::logic_error("a short read handler returned");
    }

    std::span<const uint8_t> bytes_;
    ShortReadHandler onShort_;
    size_t pos_;
};

}  // namespace velmar
