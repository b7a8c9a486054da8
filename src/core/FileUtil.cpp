#include "core/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <sys/stat.h>

namespace velmar {

std::string TwoDigits(int n) {
    if (n == 0) n = 1;
    if (n < 10 && n >= 0) return "0" + std::to_string(n);
    return std::to_string(n);
}

int OpenRegularFileForReading(const std::string& path, FileRead* why, uint64_t* size) {
    const auto refuse = [why](FileRead reason) {
        if (why != nullptr) *why = reason;
        return -1;
    };
    // A device is not even opened when a look shows it (an open can act on
    // some of them).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return refuse(FileRead::CannotOpen);
    if (!S_ISREG(info.st_mode)) return refuse(FileRead::CannotRead);
    // O_NONBLOCK: a pipe put there since the look does not hold the open
    // waiting for a writer; the kind is then known from the descriptor, so
    // nothing swapped in between a look and the open gets through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse(FileRead::CannotOpen);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(FileRead::CannotRead);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

bool FileExistsReadable(const std::string& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

// Reads up to maxBytes + 1 bytes (one more tells a file that is too large).
FileRead ReadUpTo(const std::string& path, size_t maxBytes, bool refuseLarger, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FileRead result = FileRead::Done;
    uint64_t size = 0;
    const int fd = OpenRegularFileForReading(path, &result, &size);
    if (fd < 0) return result;
    if (refuseLarger && size > maxBytes) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    const size_t limit = refuseLarger ? maxBytes + 1 : maxBytes;
    // Block reads: a byte at a time costs more than decoding the archives.
    constexpr size_t kBlock = size_t{1} << 16;
    while (bytes.size() < limit) {
        const size_t have = bytes.size();
        const size_t want = std::min(kBlock, limit - have);
        bytes.resize(have + want);
        const ssize_t n = ::read(fd, bytes.data() + have, want);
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
    // A file that grew after the size was looked at.
    if (result == FileRead::Done && refuseLarger && bytes.size() > maxBytes) result = FileRead::TooLarge;
    if (result != FileRead::Done) bytes = {};
    return result;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

constexpr std::string_view kTemporaryLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Creates a new temporary file beside `path`; -1 when none can be made.
int CreateTemporaryFile(const std::string& path, mode_t mode, std::string& temp) {
    std::random_device entropy;
    std::uniform_int_distribution<size_t> pick(0, kTemporaryLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path;
        temp += TemporaryFileMark;
        for (size_t i = 0; i < TemporaryFileRandomChars; ++i) temp += kTemporaryLetters[pick(entropy)];
        // O_EXCL refuses any existing entry, a link (even one to nowhere)
        // among them; O_NOFOLLOW says so once more.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    return -1;
}

}  // namespace

FileRead ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
    return ReadUpTo(path, maxBytes, true, bytes);
}

FileRead ReadFileStart(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
    return ReadUpTo(path, maxBytes, false, bytes);
}

bool IsTemporaryFileName(std::string_view name) {
    const size_t at = name.rfind(TemporaryFileMark);
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view tail = name.substr(at + TemporaryFileMark.size());
    return tail.size() == TemporaryFileRandomChars &&
           tail.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

size_t RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    const int dirFd = ::dirfd(dir);
    size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryFileName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
        // A link is removed itself; what it names is left alone.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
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
    std::string temp;
    const int fd = CreateTemporaryFile(path, sharing == FileSharing::Shared ? 0644 : 0600, temp);
    if (fd < 0) throw InOutError("Cannot open file " + (temp.empty() ? path : temp));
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
    FlushFolder(FolderOf(path));
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, FileSharing sharing) {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sharing);
}

std::string SetAsideDamaged(const std::string& path, const std::string& suffix) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))) return {};
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int copy = 0; copy < MaxDamagedCopies; ++copy) {
        const std::string tail = copy == 0 ? suffix : suffix + "." + std::to_string(copy);
        const std::string aside = path + tail;
        // A name is taken by whatever is there, a link or a folder too; the
        // last one is replaced (a rename never writes through a link).
        int moved = -1;
        if (copy < MaxDamagedCopies - 1) {
            moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
            if (moved != 0 && errno == EEXIST) continue;
            // A file system that cannot be asked not to replace: look first.
            if (moved != 0 && errno == EINVAL) {
                if (::lstat(aside.c_str(), &info) == 0) continue;
                moved = ::rename(path.c_str(), aside.c_str());
            }
        } else {
            moved = ::rename(path.c_str(), aside.c_str());
        }
        if (moved != 0) return {};
        FlushFolder(FolderOf(path));
        return name + tail;
    }
    return {};
}

}  // namespace velmar
