#include "menus/BrennoUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

namespace {

// Writes every byte to fd, going on after short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// After a rename the folder's entry must reach the disk too, or a power cut
// can bring back the old file (or none). A folder that cannot be opened or
// flushed changes nothing of what was written.
void FlushFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw InOutError("Cannot open file " + temp);
    // The bytes reach the disk before the rename, so the name never points
    // at a file whose contents are still on their way.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        throw InOutError("Cannot write file " + temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw InOutError("Cannot open file " + path);
    }
    FlushFolderOf(path);
}

}  // namespace velmar
