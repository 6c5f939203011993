/*
 * Checks FrameLimiter's step schedule directly with a hand-driven clock, then Present's pacing
 * over the headless system clock, where a sleep moves the fake clock forward.
 */
#include "platform/limiter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

// At 60 Hz step i lasts (i+1)*1000/60 - i*1000/60 ms: 16, then 17 (33-16), then 17 (50-33), so the
// 60 steps land exactly on 1000.
TEST(FrameLimiter, StepsAre16Or17AndAddUpToOneSecond) {
    pf::FrameLimiter limiter;
    limiter.Start(0, 60);
    std::vector<std::uint32_t> steps;
    std::uint32_t now = 0;
    for (int i = 0; i < 60; ++i) {
        now += limiter.WaitAfterPresent(now);  // always early: present right after waking
        steps.push_back(now);
    }
    std::vector<std::uint32_t> lengths;
    for (std::size_t i = 0; i < steps.size(); ++i)
        lengths.push_back(i == 0 ? steps[0] : steps[i] - steps[i - 1]);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 17u), 40);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 16u), 20);
    EXPECT_EQ(steps.back(), 1000u);
}

TEST(FrameLimiter, LateFrameResetsScheduleWithoutCatchUp) {
    pf::FrameLimiter limiter;
    limiter.Start(0, 60);
    EXPECT_EQ(limiter.WaitAfterPresent(5), 11u);  // first step at 16
    // 50 ms late: no wait, and the next step counts from now.
    EXPECT_EQ(limiter.WaitAfterPresent(83), 0u);
    // Step index 2 gives 50-33 = 17 ms, so the next step is at 100 and the present at 90 waits 10.
    EXPECT_EQ(limiter.NextStep(), 83u + 17u);
    EXPECT_EQ(limiter.WaitAfterPresent(90), 10u);
}

// Each step is at most 17 ms, so a present every 33 ms is always past the step just scheduled and
// never sleeps.
TEST(FrameLimiter, PresentsThirtyThreeMsApartAreAllLate) {
    pf::FrameLimiter limiter;
    limiter.Start(0, 60);
    for (std::uint32_t t = 33; t < 3300; t += 33) EXPECT_EQ(limiter.WaitAfterPresent(t), 0u) << t;
}

TEST(FrameLimiter, RateZeroNeverWaits) {
    pf::FrameLimiter limiter;
    limiter.Start(0, 0);
    EXPECT_EQ(limiter.WaitAfterPresent(0), 0u);
}

// Opening the window starts the schedule, so a present 3 ms later sleeps 13 to reach the first 16
// ms step.
TEST(Present, SleepsToTheNextStepOverTheSystemClock) {
    testing_support::Headless h(64, 48);
    std::uint32_t opened = h.system.now;
    h.system.Advance(3);
    pf::Present(-1);
    ASSERT_EQ(h.system.sleeps.size(), 1u);
    EXPECT_EQ(h.system.sleeps[0], 13u);
    EXPECT_EQ(h.system.now, opened + 16);
    pf::Present(0);  // sync 0: no pacing
    EXPECT_EQ(h.system.sleeps.size(), 1u);
}

}  // namespace
