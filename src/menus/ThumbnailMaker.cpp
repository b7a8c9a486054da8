/*
 * Makes picture thumbnails on a pool of worker threads that share one mutex-guarded queue of paths
 * and one list of finished results. Add appends paths, starts workers up to the core count and
 * wakes them. Each worker takes a path, builds its thumbnail with the lock released, then appends
 * the result to the finished list, which TakeFinished hands over by swap. Busy counts both queued
 * paths and those in progress through working_. When no thread can be started, Add builds the
 * whole queue itself before returning.
 */
#include "menus/ThumbnailMaker.h"

#include <algorithm>
#include <system_error>

#include "menus/PictureScan.h"

namespace velmar {

ThumbnailMaker::ThumbnailMaker(std::string cacheFolder) : cacheFolder_(std::move(cacheFolder)) {}

ThumbnailMaker::~ThumbnailMaker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Clearing the queue under the lock before waking means each worker returns at its next
        // check, so join waits only for thumbnails already in progress.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void ThumbnailMaker::Add(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.end(), paths.begin(), paths.end());
    }
    // hardware_concurrency may report 0, and the max keeps at least one worker; threads are only
    // ever added, so once the pool is full later calls start none.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    while (threads_.size() < cores) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // A failed start keeps the threads already made; only when none exist does the code
            // below make the thumbnails on this thread.
            break;
        }
    }
    if (!threads_.empty()) {
        wake_.notify_all();
        return;
    }
    // No thread at all: made here, as before.
    std::vector<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued.assign(queue_.begin(), queue_.end());
        queue_.clear();
    }
    std::vector<Bitmap> made = MakeThumbnails(queued, cacheFolder_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < queued.size(); ++i) finished_.emplace_back(queued[i], std::move(made[i]));
}

void ThumbnailMaker::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        // working_ is raised before the lock is released, so Busy never sees an empty queue and
        // zero workers while this path is still being made.
        ++working_;
        lock.unlock();
        Bitmap thumbnail = MakePlaceholderThumbnail();
        try {
            thumbnail = MakeThumbnail(LoadThumbnailPicture(path, cacheFolder_));
        } catch (const std::exception&) {
            // Out of memory for this one: its frame stays empty.
        }
        lock.lock();
        --working_;
        finished_.emplace_back(path, std::move(thumbnail));
    }
}

std::vector<std::pair<std::string, Bitmap>> ThumbnailMaker::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::string, Bitmap>> out;
    out.swap(finished_);
    return out;
}

bool ThumbnailMaker::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || working_ > 0;
}

}  // namespace velmar
