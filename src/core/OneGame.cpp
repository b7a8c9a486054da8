/*
 * Passes picture paths from one process to whichever holds a folder's lock, through a box folder
 * inside it. FolderLock takes an exclusive, non-blocking flock on a lock file and reports whether
 * it is Held, Busy or Unavailable. A sender writes absolute paths, each ended by a NUL, into a
 * part- file and renames it to given- so that it appears whole. The receiver checks
 * PicturesHandedOver and drains requests with TakeHandedPictures, deleting each one. That deletion
 * is how RequestTaken tells the sender its request arrived; WithdrawRequest lets the sender give
 * up.
 */
#include "core/OneGame.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>

#include "core/FileUtil.h"

namespace velmar {

namespace {

constexpr const char* kRequestPrefix = "given-";
constexpr const char* kPartPrefix = "part-";

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

int OpenFolder(const std::string& folder) {
    return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The box inside an open folder; never a link.
int OpenBox(int folderFd) { return openat(folderFd, GivenFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool StartsWith(const char* name, const char* prefix) {
    return std::string_view(name).substr(0, std::string_view(prefix).size()) == prefix;
}

// Names that sort in the order they were made: the time in nanoseconds,
// then what tells two senders apart.
std::string UniqueSuffix() {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::random_device random;
    char text[64];
    // The time is printed as sixteen hex digits of fixed width, so names sort by time as text; the
    // pid and a random word keep two senders in the same nanosecond apart.
    std::snprintf(text, sizeof text, "%016llx-%d-%08x", static_cast<unsigned long long>(now),
                  static_cast<int>(getpid()), static_cast<unsigned>(random()));
    return text;
}

std::vector<std::string> RequestNames(int boxFd) {
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's box descriptor stays open.
    const int listFd = dup(boxFd);
    if (listFd < 0) return names;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return names;
    }
    while (const dirent* entry = readdir(dir))
        if (StartsWith(entry->d_name, kRequestPrefix)) names.emplace_back(entry->d_name);
    closedir(dir);
    // Sorting by name takes requests in the order they were made, through the time at the front of
    // the suffix.
    std::sort(names.begin(), names.end());
    return names;
}

// The pictures of one request; nothing from anything but a small regular file.
std::vector<std::string> ReadRequest(int boxFd, const std::string& name) {
    std::vector<std::string> pictures;
    // O_NONBLOCK keeps the open from waiting on a named pipe; the checks after it refuse anything
    // but a regular file within MaxGivenRequestBytes.
    Fd fd(openat(boxFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.fd < 0 || fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > static_cast<off_t>(MaxGivenRequestBytes))
        return pictures;
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\0', start);
        if (end == std::string::npos) break;  // an unfinished last name is no name
        std::string picture = bytes.substr(start, end - start);
        // Only absolute paths count: bytes "/a.jpg" NUL "rel" NUL "/b" give just /a.jpg, since
        // "rel" is relative and "/b" lacks its NUL.
        if (!picture.empty() && picture[0] == '/') pictures.push_back(std::move(picture));
        start = end + 1;
    }
    return pictures;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
    Fd dir(OpenFolder(folder));
    if (dir.fd < 0) return;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // Created if absent. Because of O_NOFOLLOW, a link at the lock's name fails with ELOOP, and
    // the read-only fallback below is not tried for it.
    int fd = openat(dir.fd, LockFileName, O_RDWR | O_CREAT | kFlags, 0644);
    // A folder the player may read but not write still has its lock file
    // from the copy that could: a read-only descriptor takes the lock too.
    if (fd < 0 && errno != ELOOP) fd = openat(dir.fd, LockFileName, O_RDONLY | kFlags);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    int result;
    do {
        // Non-blocking, so a lock held elsewhere returns at once instead of waiting; only an
        // interrupted call is retried.
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        fd_ = fd;
        state_ = State::Held;
        return;
    }
    // EWOULDBLOCK means another descriptor holds the lock; any other error leaves it Unavailable.
    // The descriptor is closed either way, since only a held lock is kept open.
    state_ = errno == EWOULDBLOCK ? State::Busy : State::Unavailable;
    close(fd);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_), state_(other.state_) {
    other.fd_ = -1;
    other.state_ = State::Unavailable;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        state_ = other.state_;
        other.fd_ = -1;
        other.state_ = State::Unavailable;
    }
    return *this;
}

std::string HandPicturesOver(const std::string& folder, const std::vector<std::string>& pictures) {
    std::string payload;
    for (const std::string& picture : pictures) payload += picture + '\0';
    // Checked before anything is made on disk, with the same limit the reader's size check
    // applies.
    if (payload.size() > MaxGivenRequestBytes) return {};
    Fd dir(OpenFolder(folder));
    if (dir.fd < 0) return {};
    // An existing box is accepted; OpenBox then refuses it if it is a link or not a folder.
    if (mkdirat(dir.fd, GivenFolderName, 0700) != 0 && errno != EEXIST) return {};
    Fd box(OpenBox(dir.fd));
    if (box.fd < 0) return {};
    const std::string suffix = UniqueSuffix();
    const std::string part = kPartPrefix + suffix;
    const std::string request = kRequestPrefix + suffix;
    {
        // O_EXCL with the unique suffix makes a new file each time, never an existing one or a
        // link's target.
        Fd out(openat(box.fd, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.fd < 0) return {};
        if (!WriteAllTo(out.fd, payload.data(), payload.size())) {
            unlinkat(box.fd, part.c_str(), 0);
            return {};
        }
    }
    // The receiver sees the whole request or none of it.
    if (renameat(box.fd, part.c_str(), box.fd, request.c_str()) != 0) {
        unlinkat(box.fd, part.c_str(), 0);
        return {};
    }
    return WithSlash(folder) + GivenFolderName + "/" + request;
}

bool RequestTaken(const std::string& request) {
    struct stat info {};
    // Counts as taken only when the entry is surely gone; any other lstat error, such as denied
    // search, counts as not yet taken.
    return lstat(request.c_str(), &info) != 0 && errno == ENOENT;
}

void WithdrawRequest(const std::string& request) { unlink(request.c_str()); }

bool PicturesHandedOver(const std::string& folder) {
    Fd dir(OpenFolder(folder));
    if (dir.fd < 0) return false;
    Fd box(OpenBox(dir.fd));
    return box.fd >= 0 && !RequestNames(box.fd).empty();
}

std::vector<std::string> TakeHandedPictures(const std::string& folder) {
    std::vector<std::string> pictures;
    Fd dir(OpenFolder(folder));
    if (dir.fd < 0) return pictures;
    Fd box(OpenBox(dir.fd));
    if (box.fd < 0) return pictures;
    for (const std::string& name : RequestNames(box.fd)) {
        std::vector<std::string> given = ReadRequest(box.fd, name);
        // Each request is deleted after reading, even one that yielded nothing, so it is never
        // taken twice and its sender sees it gone.
        unlinkat(box.fd, name.c_str(), 0);
        pictures.insert(pictures.end(), given.begin(), given.end());
    }
    return pictures;
}

}  // namespace velmar
