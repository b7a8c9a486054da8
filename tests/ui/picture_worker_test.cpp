/*
 * Tests MemoryGate and PictureWorker. MemoryGate admits Take requests while the held sizes fit an
 * allowance. PictureWorker runs a decode function for each queued path, and each decode takes its
 * memory from such a gate. The first test relies on sleeps for ordering: a request larger than the
 * allowance waits for the gate to empty, then runs alone, and a later small request waits behind
 * it. The second test checks that the memory allowance bounds how many decodes run at once.
 */
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "core/MemoryGate.h"
#include "ui/PictureWorker.h"

namespace velmar {
namespace {

using namespace std::chrono_literals;

TEST(MemoryGate, SmallPiecesShareItALargeOneRunsAloneAndTurnsAreKept) {
    MemoryGate gate(100);
    MemoryGate::Hold a = gate.Take(40), b = gate.Take(40);  // together within the allowance
    std::atomic<bool> largeIn{false}, smallIn{false};
    std::thread large([&] {
        MemoryGate::Hold hold = gate.Take(150);  // more than the whole allowance
        largeIn = true;
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(smallIn);  // alone while it runs
    });
    while (gate.Peak() < 80) std::this_thread::sleep_for(1ms);
    // The pause lets the large thread block in Take before the small request is made, so large
    // asks first.
    std::this_thread::sleep_for(30ms);
    std::thread small([&] {
        MemoryGate::Hold hold = gate.Take(10);  // would fit, but asked after the large one
        smallIn = true;
        EXPECT_TRUE(largeIn);
    });
    std::this_thread::sleep_for(30ms);
    // Both still wait: the large for 80 held to drain, the small behind it.
    EXPECT_FALSE(largeIn);
    EXPECT_FALSE(smallIn);
    a.Release();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(largeIn);  // 40 still held
    b.Release();
    large.join();
    small.join();
    EXPECT_TRUE(smallIn);
    // The peak records the oversized 150, above the allowance of 100.
    EXPECT_EQ(gate.Peak(), 150u);
}

TEST(PictureWorker, HoldsItsDecodesByMemoryNotByCores) {
    constexpr uint64_t MB = 1 << 20;
    std::atomic<int> running{0}, most{0};
    PictureWorker worker(
        [&](const std::string& path, MemoryGate& gate) {
            MemoryGate::Hold hold = gate.Take(path == "large" ? 50 * MB : 10 * MB);
            const int now = ++running;
            // Raises most to the largest count of decodes running together, retrying if another
            // thread changed it.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
            std::this_thread::sleep_for(5ms);
            --running;
            return PictureData{1, 1, {0}};
        },
        64 * MB);
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(i % 2 ? "large" : "small");
    worker.Add(paths);
    while (worker.Busy()) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(worker.TakeFinished().size(), paths.size());
    // Never two large decodes at once, whatever the number of cores.
    EXPECT_LE(worker.PeakMemory(), 60 * MB);
    // With 64 MB, one large and one small decode fit (60 MB) but two large decodes (100 MB) do
    // not.
    EXPECT_GE(worker.PeakMemory(), 50 * MB);
}

}  // namespace
}  // namespace velmar
