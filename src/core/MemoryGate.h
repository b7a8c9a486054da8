// Work that takes a lot of memory for a while (decoding photographs) shares
// one allowance: pieces of work run side by side while what they hold
// together stays within it, and one that needs more than is free waits,
// in its turn, until enough is given back. A piece larger than the whole
// allowance runs alone. Pieces are let in in the order they ask.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velmar {

class MemoryGate {
public:
    explicit MemoryGate(uint64_t together) : together_(together) {}
    MemoryGate(const MemoryGate&) = delete;
    MemoryGate& operator=(const MemoryGate&) = delete;

    // What one piece holds; given back when it goes.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept : gate_(other.gate_), bytes_(other.bytes_) { other.gate_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                Release();
                gate_ = other.gate_;
                bytes_ = other.bytes_;
                other.gate_ = nullptr;
            }
            return *this;
        }
        ~Hold() { Release(); }
        void Release() {
            if (gate_) gate_->GiveBack(bytes_);
            gate_ = nullptr;
        }

    private:
        friend class MemoryGate;
        Hold(MemoryGate* gate, uint64_t bytes) : gate_(gate), bytes_(bytes) {}
        MemoryGate* gate_ = nullptr;
        uint64_t bytes_ = 0;
    };

    // Waits for its turn and for `bytes` to be free (or for nothing at all
    // to be held), then holds them.
    Hold Take(uint64_t bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t ticket = nextTicket_++;
        changed_.wait(lock, [&] { return ticket == serving_ && (held_ == 0 || held_ + bytes <= together_); });
        held_ += bytes;
        ++serving_;
        if (held_ > peak_) peak_ = held_;
        changed_.notify_all();
        return Hold(this, bytes);
    }

    // The most held at once so far.
    uint64_t Peak() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

private:
    void GiveBack(uint64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ -= bytes;
        }
        changed_.notify_all();
    }

    const uint64_t together_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t held_ = 0, peak_ = 0;
    uint64_t nextTicket_ = 0, serving_ = 0;
};

}  // namespace velmar
