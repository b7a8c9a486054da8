#include "core/FileUtil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace velmar {

std::string TwoDigits(int n) {
    if (n == 0) n = 1;
    if (n < 10 && n >= 0) return "0" + std::to_string(n);
    return std::to_string(n);
}

bool FileExistsReadable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

bool ReadShortString(std::istream& in, std::string& dest, size_t maxLength) {
    char length = 0;
    if (!in.read(&length, 1)) return false;
    std::string text(static_cast<uint8_t>(length), '\0');
    if (!text.empty() && !in.read(text.data(), static_cast<std::streamsize>(text.size()))) return false;
    if (text.size() > maxLength) text.resize(maxLength);
    dest = std::move(text);
    return true;
}

void WriteShortString(std::ostream& out, const std::string& s) {
    const size_t length = s.size() > 255 ? 255 : s.size();
    out.put(static_cast<char>(length));
    out.write(s.data(), static_cast<std::streamsize>(length));
}

void ReadExact(std::istream& in, void* dest, size_t count) {
    if (!in.read(static_cast<char*>(dest), static_cast<std::streamsize>(count)))
        throw InOutError("Read beyond end of file");
}

uint8_t ReadU8(std::istream& in) {
    uint8_t b = 0;
    ReadExact(in, &b, 1);
    return b;
}

uint16_t ReadU16(std::istream& in) {
    uint8_t b[2];
    ReadExact(in, b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ReadU32(std::istream& in) {
    uint8_t b[4];
    ReadExact(in, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

void WriteU8(std::ostream& out, uint8_t v) { out.put(static_cast<char>(v)); }

void WriteU16(std::ostream& out, uint16_t v) {
    WriteU8(out, static_cast<uint8_t>(v));
    WriteU8(out, static_cast<uint8_t>(v >> 8));
}

void WriteU32(std::ostream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteU8(out, static_cast<uint8_t>(v >> (8 * i)));
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw InOutError("Cannot open file " + temp);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            throw InOutError("Cannot open file " + temp);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw InOutError("Cannot open file " + path);
    }
}

}  // namespace velmar
