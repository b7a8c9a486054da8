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

}  // namespace velmar
