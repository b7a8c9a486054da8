// Writes the files the game keeps up to date while it runs (the settings and
// the game in progress) on a thread of their own, so that flushing them to
// the disk never holds up a frame.
//
// Jobs run in the order they were given; a job still waiting is replaced by a
// newer one for the same file, so a burst of changes costs one write. Each
// file is written with WriteFileAtomically.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmar {

class BackgroundWriter {
public:
    BackgroundWriter() = default;
    // Finishes every job already given, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Write(const std::string& path, std::string bytes);
    void Remove(const std::string& path);
    // Returns once every job given so far is done.
    void Flush();
    // The messages of the jobs that failed since the last call.
    std::vector<std::string> TakeFailures();

private:
    struct Job {
        std::string path;
        std::string bytes;
        bool remove = false;
    };
    void Queue(Job job);
    void Work();
    static void Run(const Job& job, std::vector<std::string>& failures);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    bool threadFailed_ = false;
    std::vector<std::string> failures_;
    std::thread thread_;  // started with the first job
};

}  // namespace velmar
