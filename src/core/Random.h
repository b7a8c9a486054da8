// The game's one random number generator, owned by the main form so that a
// seeded run is reproducible and every test starts from a fresh game.
#pragma once

#include <cstdint>

namespace velmar {

class GameRandom {
public:
    explicit GameRandom(uint32_t seed = 0) : seed_(seed) {}
    void Seed(uint32_t seed) { seed_ = seed; }
    uint32_t SeedValue() const { return seed_; }

    // Uniform integer in 0..n-1; Random(0) (or a negative range) yields 0.
    int32_t Random(int32_t n) {
        Step();
        if (n <= 0) return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
    }
    // Uniform real in [0, 1).
    double RandomFloat() {
        Step();
        return static_cast<double>(seed_) / 4294967296.0;
    }

private:
    void Step() { seed_ = seed_ * 134775813u + 1u; }
    uint32_t seed_;
};

}  // namespace velmar
