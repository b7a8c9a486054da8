// Pictures made from files away from the frame loop (the new-game screen's
// thumbnails of large photographs): the screen goes on drawing while they are
// decoded on the machine's cores, and takes each one as it is finished.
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

#include "core/Picture.h"

namespace velmar {

class PictureWorker {
public:
    // Makes the picture of one file. It runs on the worker's threads, so it
    // may use nothing but its own captures; a picture it cannot make comes
    // back empty when it throws.
    using MakeFn = std::function<PictureData(const std::string& path)>;

    explicit PictureWorker(MakeFn make);
    // Waits for the pictures being made; those still queued are dropped.
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Queues the files; made at once on this thread when no thread can be
    // started.
    void Add(const std::vector<std::string>& paths);
    // The pictures finished since the last call, with their files' paths.
    std::vector<std::pair<std::string, PictureData>> TakeFinished();
    // Some file is queued or being made.
    bool Busy() const;

private:
    void Work();
    PictureData Make(const std::string& path) const;

    MakeFn make_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::pair<std::string, PictureData>> finished_;
    size_t working_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmar
