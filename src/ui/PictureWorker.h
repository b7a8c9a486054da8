// Pictures made from files away from the frame loop (the new-game screen's
// thumbnails of large photographs, the copy of a picture given to the game):
// the screen goes on drawing while they are made on the machine's cores, and
// takes each one as it is finished. How many are made at once is held by
// memory, not by the number of cores: each piece of work takes what its
// decode needs from the worker's gate first.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MemoryGate.h"
#include "core/Picture.h"

namespace velmar {

class PictureWorker {
public:
    // Makes the picture of one file. It runs on the worker's threads, so it
    // may use nothing but its own captures and the gate, from which it takes
    // the memory of its decode before it decodes; a picture it cannot make
    // comes back empty when it throws.
    using MakeFn = std::function<PictureData(const std::string& path, MemoryGate& gate)>;

    // Decodes held together within `memory` bytes (a larger one alone).
    static constexpr uint64_t DefaultMemory = uint64_t{64} << 20;
    explicit PictureWorker(MakeFn make, uint64_t memory = DefaultMemory);
    // Waits for the pictures being made; those still queued are dropped.
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Queues the files; made at once on this thread when no thread can be
    // started.
    void Add(const std::vector<std::string>& paths);
    // Drops these files from the queue; those being made are finished.
    void Drop(const std::vector<std::string>& paths);
    // The pictures finished since the last call, with their files' paths.
    std::vector<std::pair<std::string, PictureData>> TakeFinished();
    // Some file is queued or being made.
    bool Busy() const;
    // The most memory its pieces of work held at once.
    uint64_t PeakMemory() const { return gate_.Peak(); }
    // The gate its decodes take their memory from: a decode on another
    // thread that takes from it too never runs beside a large one.
    MemoryGate& Gate() { return gate_; }

private:
    void Work();
    PictureData Make(const std::string& path) const;

    MakeFn make_;
    mutable MemoryGate gate_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::pair<std::string, PictureData>> finished_;
    size_t working_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Files copied away from the frame loop, one at a time (a picture given to
// the game, copied into the player's pictures): the copy of a photograph
// read from a slow disk must not stop the screen.
class CopyWorker {
public:
    // Copies one file and says where the copy is; it runs on the worker's
    // thread. A copy that throws comes back as an empty path.
    using CopyFn = std::function<std::string(const std::string& source)>;

    explicit CopyWorker(CopyFn copy);
    // Finishes the copy under way; those still queued are dropped.
    ~CopyWorker();
    CopyWorker(const CopyWorker&) = delete;
    CopyWorker& operator=(const CopyWorker&) = delete;

    // Queues the file; copied at once on this thread when no thread can be
    // started.
    void Add(const std::string& source);
    // The copies finished since the last call: source and copy.
    std::vector<std::pair<std::string, std::string>> TakeFinished();
    // Some file is queued or being copied.
    bool Busy() const;

private:
    void Work();
    std::string Copy(const std::string& source) const;

    CopyFn copy_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::pair<std::string, std::string>> finished_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmar
