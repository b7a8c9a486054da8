#include "core/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

FileRead ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileRead::CannotOpen;
    // Block reads: a byte at a time costs more than decoding the archives.
    constexpr size_t kBlock = size_t{1} << 16;
    FileRead result = FileRead::Done;
    while (true) {
        const size_t have = bytes.size();
        if (have > maxBytes) {
            result = FileRead::TooLarge;
            break;
        }
        bytes.resize(have + kBlock);
        const ssize_t n = ::read(fd, bytes.data() + have, kBlock);
        if (n < 0 && errno == EINTR) {
            bytes.resize(have);
            continue;
        }
        if (n < 0) {
            result = FileRead::CannotRead;
            break;
        }
        bytes.resize(have + static_cast<size_t>(n));
        if (n == 0) break;
    }
    ::close(fd);
    if (result == FileRead::Done && bytes.size() > maxBytes) result = FileRead::TooLarge;
    if (result != FileRead::Done) bytes = {};
    return result;
}

bool WriteAllTo(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, FileSharing sharing) {
    const bool shared = sharing == FileSharing::Shared;
    const std::string temp = shared ? path + ".tmp" : path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, shared ? 0644 : 0600);
    if (fd < 0) throw InOutError("Cannot open file " + temp);
    // The bytes reach the disk before the rename, so the name never points
    // at a file whose contents are still on their way.
    const bool written = WriteAllTo(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        throw InOutError("Cannot write file " + temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw InOutError("Cannot open file " + path);
    }
    const auto slash = path.rfind('/');
    FlushFolder(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, FileSharing sharing) {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sharing);
}

}  // namespace velmar
