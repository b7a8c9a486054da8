// Thumbnails of large photographs made away from the frame loop: the
// new-game screen goes on drawing while they are decoded on the machine's
// cores, and takes each one as it is finished.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "puzzle/Bitmap.h"

namespace velmar {

class ThumbnailMaker {
public:
    explicit ThumbnailMaker(std::string cacheFolder);
    // Waits for the thumbnails being made; those still queued are dropped.
    ~ThumbnailMaker();
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // Queues the pictures; made at once on this thread when no thread can
    // be started.
    void Add(const std::vector<std::string>& paths);
    // The thumbnails finished since the last call, with their pictures' paths.
    std::vector<std::pair<std::string, Bitmap>> TakeFinished();
    // Some picture is queued or being made.
    bool Busy() const;

private:
    void Work();

    std::string cacheFolder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::pair<std::string, Bitmap>> finished_;
    size_t working_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmar
