// The generator's sequence is part of every recorded session: a seeded replay
// only rebuilds the same knobs and shuffle if the numbers never change.
#include <gtest/gtest.h>
#include <vector>

#include "core/Random.h"

namespace velmar {
namespace {

TEST(GameRandom, KeepsItsSequenceForAGivenSeed) {
    GameRandom random(1);
    std::vector<int32_t> drawn;
    for (int32_t range : {10, 100, 1000, 7, 2, 1000000}) drawn.push_back(random.Random(range));
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 86, 202, 1, 1, 318691}));

    GameRandom fromZero(0);
    EXPECT_DOUBLE_EQ(fromZero.RandomFloat(), 1.0 / 4294967296.0);
    EXPECT_NEAR(fromZero.RandomFloat(), 0.0313799395, 1e-9);
    EXPECT_NEAR(fromZero.RandomFloat(), 0.8610484672, 1e-9);
}

TEST(GameRandom, AnEmptyOrNegativeRangeGivesZeroButStillAdvances) {
    GameRandom a(42), b(42);
    EXPECT_EQ(a.Random(0), 0);
    EXPECT_EQ(a.Random(-5), 0);
    b.Random(1);
    b.Random(1);
    EXPECT_EQ(a.Random(1000), b.Random(1000));
}

}  // namespace
}  // namespace velmar
