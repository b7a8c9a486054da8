#include <gtest/gtest.h>
#include <vector>

#include "display/DXTimer.h"

namespace velmar {
namespace {

struct TimerFixture : ::testing::Test {
    uint32_t now = 5000;
    std::vector<int32_t> lags;
    TDXTimer timer{[this] { return now; }};
    void SetUp() override {
        timer.OnTimer = [this](int32_t lag) { lags.push_back(lag); };
    }
};

TEST_F(TimerFixture, FirstLagAfterEnableMeasuresOnlySinceTheEnable) {
    now = 100;
    timer.SetEnabled(true);
    now = 105;
    timer.Tick();
    now = 10000;  // a long screen change with the timer stopped
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    now = 10003;
    timer.Tick();
    EXPECT_EQ(lags, (std::vector<int32_t>{5, 3}));
}

TEST_F(TimerFixture, TicksWithinOneMillisecondStillPassOne) {
    timer.SetEnabled(true);
    timer.Tick();
    timer.Tick();
    now += 1;
    timer.Tick();
    EXPECT_EQ(lags, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(TimerFixture, EnablingAnEnabledTimerKeepsItsMeasure) {
    timer.SetEnabled(true);
    now += 40;
    timer.SetEnabled(true);
    timer.Tick();
    EXPECT_EQ(lags, (std::vector<int32_t>{40}));
}

TEST_F(TimerFixture, DisabledTimerNeverFires) {
    timer.Tick();
    now += 100;
    timer.Tick();
    EXPECT_TRUE(lags.empty());
}

TEST_F(TimerFixture, KeepsTickingWhileInactive) {
    int activations = 0, deactivations = 0;
    timer.OnActivate = [&] { ++activations; };
    timer.OnDeactivate = [&] { ++deactivations; };
    timer.SetEnabled(true);
    timer.AppDeactivate();
    now += 20;
    timer.Tick();
    timer.AppActivate();
    EXPECT_EQ(lags, (std::vector<int32_t>{20}));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 1);
}

// The game's own setting: while the application is inactive no frame fires,
// and each tick drops the time away (the loop ticks before it handles the
// activation), so it never reaches the first frame after it.
TEST_F(TimerFixture, ActiveOnlyDropsTheTimeAway) {
    timer.ActiveOnly = true;
    timer.SetEnabled(true);
    now += 10;
    timer.Tick();
    timer.AppDeactivate();
    EXPECT_TRUE(timer.Paused());
    now += 23000;
    timer.Tick();
    now += 5000;
    timer.Tick();
    timer.AppActivate();
    now += 16;
    timer.Tick();
    EXPECT_EQ(lags, (std::vector<int32_t>{10, 16}));
}

}  // namespace
}  // namespace velmar
