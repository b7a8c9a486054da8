// The play screen's clock: minutes and seconds as digit patterns.
#include <gtest/gtest.h>

#include "play/PlayScreen.h"

namespace velmar {
namespace {

TEST(PlayClock, ShowsMinutesAndSeconds) {
    struct Case {
        uint32_t ms;
        std::array<int, 5> patterns;
    };
    for (const Case c :
         {Case{0, {-1, 0, 10, 0, 0}}, Case{65'000, {-1, 1, 10, 0, 5}}, Case{599'999, {-1, 9, 10, 5, 9}},
          Case{600'000, {1, 0, 10, 0, 0}}, Case{5'999'000, {9, 9, 10, 5, 9}}, Case{6'000'000, {-1, 0, 10, 0, 0}}})
        EXPECT_EQ(ClockPatterns(c.ms), c.patterns) << c.ms;
}

}  // namespace
}  // namespace velmar
