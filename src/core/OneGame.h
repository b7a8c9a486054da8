// One game per set of files. Two copies of the game writing the same
// velmar.cfg and saved games would tear them (one copy rewriting what the
// other just recorded), so the first copy holds a lock on each folder it
// writes, and a copy started while it runs hands its pictures to it, through
// a box of requests beside the lock, and leaves.
//
//   <folder>/velmar.lock         held with flock while a game runs there; the
//                                file stays after it (a lock, not its file,
//                                says whether a game runs)
//   <folder>/velmar.given/       one request per hand-over: given-XXXXXX,
//                                the pictures' absolute paths, each ended by
//                                a zero byte
//
// Every name is opened without following a link, and a request that is not
// a small regular file is removed unread.
#pragma once

#include <string>
#include <vector>

namespace velmar {

constexpr const char* LockFileName = "velmar.lock";
constexpr const char* GivenFolderName = "velmar.given";
// A request holds at most this many bytes.
constexpr size_t MaxGivenRequestBytes = 64 * 1024;

// The lock of one folder, held for the object's life.
class FolderLock {
public:
    enum class State {
        Held,         // this object holds it
        Busy,         // another game holds it
        Unavailable,  // no lock can be made there (a folder that cannot be
                      // written or opened, a link where the lock file goes)
    };
    FolderLock() = default;
    // Tries once, without waiting.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// Sending: writes one request into <folder>/velmar.given/ (made when
// missing) and returns its path; empty when it cannot be written.
std::string HandPicturesOver(const std::string& folder, const std::vector<std::string>& pictures);
// The request is gone: the running game took it (or it was withdrawn).
bool RequestTaken(const std::string& request);
void WithdrawRequest(const std::string& request);

// Receiving, each pass of the frame loop: whether a request waits (one
// opendir of a folder that is empty or missing), and taking every request
// waiting, oldest name first, each removed as it is read.
bool PicturesHandedOver(const std::string& folder);
std::vector<std::string> TakeHandedPictures(const std::string& folder);

}  // namespace velmar
