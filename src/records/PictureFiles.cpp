/*
 * Copies outside pictures into the game's picture folder and checks files before they are used.
 * SniffPicture reads only a file's first bytes to find its format, and PictureFileProblem uses it
 * as its last check. CopyIntoPictures writes a synced copy under a temporary name that holds the
 * process id, then links it under the first free numbered name, or reuses a file already there
 * with the same bytes. RemoveStaleCopies deletes the temporary files whose process no longer
 * exists.
 */
#include "records/PictureFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/FileUtil.h"
#include "display/PictureFormats.h"

namespace velmar {

namespace fs = std::filesystem;

namespace {

// A copy is written to ".velmar-copy-<process id>.tmp" first.
constexpr const char* kCopyPrefix = ".velmar-copy-";

// A file the game reads opened without waiting (never a pipe or a device),
// closed when it goes.
class ReadableFile {
public:
    explicit ReadableFile(const std::string& path) : fd_(OpenRegularFileForReading(path, nullptr, &size_)) {}
    ~ReadableFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable, so the descriptor is closed by exactly one destructor.
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    // Up to `count` bytes; fewer only at the file's end; -1 on an error.
    ssize_t Read(void* data, size_t count) const {
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(fd_, static_cast<char*>(data) + got, count - got);
            // A read cut off by a signal is retried, and a short read keeps looping, so only the
            // file's end or an error returns fewer than count bytes.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(got);
    }

private:
    // Declared before fd_ so its zero is set first; the call in fd_'s initializer then writes the
    // real size, which a size_ initialized later would overwrite.
    uint64_t size_ = 0;
    int fd_;
};

// True only when both files open and have the same size and bytes. Read fills its buffer except at
// the end, so equal files give equal chunk lengths, and two empty reads end the loop.
bool SameBytes(const std::string& a, const std::string& b) {
    const ReadableFile fa(a), fb(b);
    if (!fa.Open() || !fb.Open() || fa.Size() != fb.Size()) return false;
    std::array<char, 65536> ba{}, bb{};
    for (;;) {
        const ssize_t na = fa.Read(ba.data(), ba.size());
        const ssize_t nb = fb.Read(bb.data(), bb.size());
        if (na < 0 || na != nb) return false;
        if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
        if (na == 0) return true;
    }
}

// Writes the whole source into a new file at temp and syncs it.
void WriteSyncedCopy(const std::string& source, const std::string& temp) {
    const ReadableFile in(source);
    if (!in.Open()) throw InOutError("Cannot open file " + source);
    // O_EXCL fails when temp already exists, so the caller removes any leftover first; O_NOFOLLOW
    // refuses a symbolic link at that name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw InOutError("Cannot open file " + temp);
    std::array<char, 65536> buffer{};
    bool ok = true;
    for (;;) {
        const ssize_t n = in.Read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAllTo(fd, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // Synced so the bytes reach the disk before the caller gives the copy its name.
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the expression, so it runs even after an earlier failure; any failure
    // removes the temporary file.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        throw InOutError("Cannot open file " + temp);
    }
}

}  // namespace

const PictureFormatInfo* SniffPicture(const std::string& path) {
    const ReadableFile in(path);
    std::vector<uint8_t> head(LongestPictureSignature());
    const ssize_t got = in.Open() ? in.Read(head.data(), head.size()) : 0;
    return FormatOfBytes(head.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

std::string ShortFileName(const std::string& path, size_t maxBytes) {
    std::string name = fs::path(path).filename().string();
    // A path ending in '/' has an empty file name, so the whole path is shown.
    if (name.empty()) name = path;
    if (name.size() <= maxBytes) return name;
    size_t cut = maxBytes;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

std::string PictureFileProblem(const std::string& path, const std::string& shown) {
    const std::string name = shown.empty() ? ShortFileName(path) : shown;
    std::error_code ec;
    // status follows symbolic links, so a link is judged by what it points to; the first failing
    // check decides the message.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return "No such file: " + name;
    if (fs::is_directory(status)) return "A folder, not a picture: " + name;
    if (!fs::is_regular_file(status)) return "Not a picture: " + name;
    if (!ReadableFile(path).Open()) return "Cannot open file " + name;
    if (SniffPicture(path) == nullptr) return "Not a picture: " + name;
    return {};
}

std::string CopyIntoPictures(const std::string& source, const std::string& folder) {
    const fs::path src(source);
    std::error_code ec;
    // A bare file name is compared by its folder "."; an error, such as a folder not yet created,
    // falls through to copying.
    if (fs::equivalent(src.parent_path().empty() ? fs::path(".") : src.parent_path(), folder, ec) && !ec)
        return folder + src.filename().string();

    const PictureFormatInfo* format = SniffPicture(source);
    std::string stem = src.stem().string(), ext = src.extension().string();
    // Content beats name: "beach.png" holding bytes of another known format keeps its whole name
    // as stem and gets that format's first extension. A file of no known format keeps its name.
    if (format != nullptr && FormatOfFileName(ext) != format) {
        stem += ext;
        ext = format->extensions[0];
    }
    // E.g. ".cat.jpg" has stem ".cat" and becomes "picture.cat.jpg".
    if (stem.empty() || stem[0] == '.') stem = "picture" + stem;  // never a hidden file

    fs::create_directories(folder, ec);
    // Two running games have different ids, so they never share a temporary file; a leftover with
    // this id is removed before the exclusive open.
    const std::string temp = folder + kCopyPrefix + std::to_string(::getpid()) + ".tmp";
    ::unlink(temp.c_str());
    WriteSyncedCopy(source, temp);
    // Names run "beach.jpg", "beach (2).jpg", "beach (3).jpg" and on, up to number 9999.
    for (int number = 1; number < 10000; ++number) {
        const std::string name = number == 1 ? stem + ext : stem + " (" + std::to_string(number) + ")" + ext;
        const std::string target = folder + name;
        if (fs::exists(target, ec)) {
            // The earlier copy with identical bytes is returned and the new one removed.
            if (SameBytes(target, temp)) {
                ::unlink(temp.c_str());
                return target;
            }
            continue;
        }
        // link() never replaces a file: a name taken meanwhile tries the next number.
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            FlushFolder(folder);
            return target;
        }
        if (errno == EEXIST) continue;
        // Folders without hard links (some removable media): the name was
        // free a moment ago, so the rename takes it.
        if ((errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) && ::rename(temp.c_str(), target.c_str()) == 0) {
            FlushFolder(folder);
            return target;
        }
        // Any other error stops the search; the temporary file is removed and the base name
        // reported.
        break;
    }
    ::unlink(temp.c_str());
    throw InOutError("Cannot open file " + folder + stem + ext);
}

void RemoveStaleCopies(const std::string& folder) {
    std::error_code ec;
    const std::string prefix = kCopyPrefix;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names of the form prefix, digits, ".tmp" qualify; a length of prefix plus four
        // would leave no digits.
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 4 || name.substr(name.size() - 4) != ".tmp")
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        // At most nine digits, so stol cannot overflow.
        if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // The copy of a game still running is its own business.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace velmar
