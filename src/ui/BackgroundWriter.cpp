/*
 * Writes and removes files in queue order on one worker thread, which starts with the first job.
 * Queue merges a new job into a waiting one for the same path, and Work runs each job outside the
 * lock. Failures are collected for TakeFailures. Flush waits until the queue is empty and no job
 * is running.
 */
#include "ui/BackgroundWriter.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/FileUtil.h"

namespace velmar {

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Work returns only when the queue is empty, so the join waits for every queued job to
        // finish.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Write(const std::string& path, std::string bytes) { Queue(Job{path, std::move(bytes), false}); }

void BackgroundWriter::Remove(const std::string& path) { Queue(Job{path, {}, true}); }

void BackgroundWriter::Queue(Job job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        bool replaced = false;
        for (Job& waiting : jobs_)
            if (waiting.path == job.path) {
                // The newer job keeps the waiting job's place in the queue, and a Remove can
                // replace a waiting Write.
                waiting = std::move(job);
                replaced = true;
                break;
            }
        if (!replaced) jobs_.push_back(std::move(job));
        if (!thread_.joinable() && !threadFailed_) {
            try {
                thread_ = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
                threadFailed_ = true;
            }
        }
        if (threadFailed_) {
            // Without a thread the caller does the work itself.
            while (!jobs_.empty()) {
                Job next = std::move(jobs_.front());
                jobs_.pop_front();
                // Here the queued jobs run on the caller's thread while the lock is held.
                Run(next, failures_);
            }
            return;
        }
    }
    changed_.notify_all();
}

void BackgroundWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::vector<std::string> BackgroundWriter::TakeFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(failures_);
    return out;
}

void BackgroundWriter::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing is left to do
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // busy_ keeps Flush waiting while the job that was just taken runs unlocked.
        busy_ = true;
        lock.unlock();
        // Failures are gathered locally and added to failures_ under the lock.
        std::vector<std::string> failures;
        Run(job, failures);
        lock.lock();
        busy_ = false;
        for (auto& f : failures) failures_.push_back(std::move(f));
        changed_.notify_all();
    }
}

void BackgroundWriter::Run(const Job& job, std::vector<std::string>& failures) {
    if (job.remove) {
        // A file that is already missing counts as removed.
        if (::unlink(job.path.c_str()) != 0 && errno != ENOENT) failures.push_back("Cannot remove file " + job.path);
        return;
    }
    try {
        WriteFileAtomically(job.path, job.bytes);
    } catch (const InOutError& error) {
        failures.emplace_back(error.what());
    }
}

}  // namespace velmar
