// Files worked on away from the frame loop: each file queued by its path is
// made into a result on the queue's own threads, and the screen takes the
// results as they are finished. A piece of work that throws gives an empty
// result. When no thread can be started, the work is done at once on the
// caller's thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velmar {

template <typename Result>
class FileWorkQueue {
public:
    // Runs on the queue's threads: it may use nothing but its own captures.
    using WorkFn = std::function<Result(const std::string& path)>;

    // At most `threads` files are worked on at once.
    FileWorkQueue(WorkFn work, size_t threads) : work_(std::move(work)), maxThreads_(std::max<size_t>(1, threads)) {}
    // Waits for the work under way; what is still queued is dropped.
    ~FileWorkQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    FileWorkQueue(const FileWorkQueue&) = delete;
    FileWorkQueue& operator=(const FileWorkQueue&) = delete;

    void Add(const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.insert(queue_.end(), paths.begin(), paths.end());
        }
        while (threads_.size() < maxThreads_) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        if (!threads_.empty()) {
            wake_.notify_all();
            return;
        }
        // No thread at all: done here.
        std::deque<std::string> queued;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued.swap(queue_);
        }
        for (const std::string& path : queued) {
            Result result = Run(path);
            std::lock_guard<std::mutex> lock(mutex_);
            finished_.emplace_back(path, std::move(result));
        }
    }
    void Add(const std::string& path) { Add(std::vector<std::string>{path}); }

    // Drops these files from the queue; those under way are finished.
    void Drop(const std::vector<std::string>& paths) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(queue_, [&](const std::string& path) {
            return std::find(paths.begin(), paths.end(), path) != paths.end();
        });
    }

    // The results finished since the last call, with their files' paths.
    std::vector<std::pair<std::string, Result>> TakeFinished() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::pair<std::string, Result>> out;
        out.swap(finished_);
        return out;
    }

    // Some file is queued or under way.
    bool Busy() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return !queue_.empty() || working_ > 0;
    }

private:
    Result Run(const std::string& path) const {
        try {
            return work_(path);
        } catch (const std::exception&) {
            return {};
        }
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const std::string path = std::move(queue_.front());
            queue_.pop_front();
            ++working_;
            lock.unlock();
            Result result = Run(path);
            lock.lock();
            --working_;
            finished_.emplace_back(path, std::move(result));
        }
    }

    WorkFn work_;
    size_t maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::pair<std::string, Result>> finished_;
    size_t working_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmar
