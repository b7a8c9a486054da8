#include "ui/PictureWorker.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace velmar {

PictureWorker::PictureWorker(MakeFn make, uint64_t memory) : make_(std::move(make)), gate_(memory) {}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

PictureData PictureWorker::Make(const std::string& path) const {
    try {
        return make_(path, gate_);
    } catch (const std::exception&) {
        return {};
    }
}

void PictureWorker::Add(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.end(), paths.begin(), paths.end());
    }
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    while (threads_.size() < cores) {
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
    // No thread at all: made here.
    std::deque<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued.swap(queue_);
    }
    for (const std::string& path : queued) {
        PictureData picture = Make(path);
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.emplace_back(path, std::move(picture));
    }
}

void PictureWorker::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        ++working_;
        lock.unlock();
        PictureData picture = Make(path);
        lock.lock();
        --working_;
        finished_.emplace_back(path, std::move(picture));
    }
}

void PictureWorker::Drop(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&](const std::string& path) {
                                    return std::find(paths.begin(), paths.end(), path) != paths.end();
                                }),
                 queue_.end());
}

std::vector<std::pair<std::string, PictureData>> PictureWorker::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::string, PictureData>> out;
    out.swap(finished_);
    return out;
}

bool PictureWorker::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || working_ > 0;
}

CopyWorker::CopyWorker(CopyFn copy) : copy_(std::move(copy)) {}

CopyWorker::~CopyWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string CopyWorker::Copy(const std::string& source) const {
    try {
        return copy_(source);
    } catch (const std::exception&) {
        return {};
    }
}

void CopyWorker::Add(const std::string& source) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(source);
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {}
    }
    if (thread_.joinable()) {
        wake_.notify_all();
        return;
    }
    // No thread: copied here.
    std::deque<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued.swap(queue_);
    }
    for (const std::string& path : queued) {
        std::string copy = Copy(path);
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.emplace_back(path, std::move(copy));
    }
}

void CopyWorker::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string source = std::move(queue_.front());
        queue_.pop_front();
        working_ = true;
        lock.unlock();
        std::string copy = Copy(source);
        lock.lock();
        working_ = false;
        finished_.emplace_back(source, std::move(copy));
    }
}

std::vector<std::pair<std::string, std::string>> CopyWorker::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    out.swap(finished_);
    return out;
}

bool CopyWorker::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || working_;
}

}  // namespace velmar
