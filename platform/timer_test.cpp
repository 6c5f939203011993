#include "platform/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "tests/support/headless.h"

namespace {

TEST(Timer, PeriodIsWholeMillisecondsOfTheFrequency) {
    testing_support::Headless h;
    struct Case {
        float hz;
        std::uint32_t period;
    } cases[] = {{30.0f, 33}, {60.0f, 16}, {1000.0f, 1}, {0.5f, 2000}, {7.0f, 142}};
    for (const Case& c : cases) {
        pf::TimerRef timer = pf::CreateTimer(c.hz);
        ASSERT_TRUE(timer) << c.hz;
        EXPECT_EQ(timer->periodMs, c.period) << c.hz;
    }
}

TEST(Timer, BadFrequenciesAndASystemRefusalFailWithAMessage) {
    struct Case {
        float hz;
        bool systemRefuses;
        const char* fragment;
    } cases[] = {
        {0.0f, false, "timer"},
        {-5.0f, false, "timer"},
        {2000.0f, false, "timer"},
        {30.0f, true, "refused"},
    };
    for (const Case& c : cases) {
        testing_support::Headless h;
        h.system.failTimer = c.systemRefuses;
        EXPECT_FALSE(pf::CreateTimer(c.hz)) << c.hz;
        EXPECT_NE(pf::LastError().find(c.fragment), std::string::npos) << pf::LastError();
    }
}

TEST(Timer, SeventeenthTimerFailsAndAFreedSlotIsReused) {
    testing_support::Headless h;
    std::vector<pf::TimerRef> timers;
    for (int i = 0; i < pf::kMaxTimers; ++i) {
        timers.push_back(pf::CreateTimer(10.0f));
        ASSERT_TRUE(timers.back()) << i;
    }
    EXPECT_FALSE(pf::CreateTimer(10.0f));
    EXPECT_NE(pf::LastError().find("16"), std::string::npos) << pf::LastError();
    timers[3].reset();
    EXPECT_TRUE(pf::CreateTimer(10.0f));
}

TEST(Timer, TicksAreCountedOnlyWhenMessagesAreHandled) {
    testing_support::Headless h;
    pf::TimerRef timer = pf::CreateTimer(30.0f);
    h.system.Advance(100);  // three ticks due, but nobody handled messages
    EXPECT_EQ(timer->ticks, 0u);
    h.platform->PumpMessages();
    EXPECT_EQ(timer->ticks, 3u);
}

TEST(Timer, WaitReturnsTicksSincePreviousWaitAndBlocksForTheNext) {
    testing_support::Headless h;
    std::uint32_t start = h.system.now;
    pf::TimerRef timer = pf::CreateTimer(30.0f);
    EXPECT_EQ(pf::WaitTimer(*timer), 1u);  // blocks until the first tick
    EXPECT_EQ(h.system.now, start + 33);
    h.system.Advance(33 * 3 + 5);  // a slow pass: three ticks go by
    EXPECT_EQ(pf::WaitTimer(*timer), 3u);
    EXPECT_EQ(h.system.now, start + 33 * 4 + 5);  // no wait: they were already due
    EXPECT_EQ(pf::WaitTimer(*timer), 1u);
    EXPECT_EQ(h.system.now, start + 33 * 5);
}

// Passes of 40 ms on a 33 ms timer. A tick that a key query counted during the
// pass is no new message at the next wait, which blocks for the next tick; a
// tick still queued ends the wait at once.
TEST(Timer, WaitBlocksUnlessATickIsStillQueued) {
    struct Case {
        const char* name;
        bool keyQuery;
        std::vector<std::uint32_t> starts, returns;
    } cases[] = {
        {"tick counted in a key query", true, {33, 99, 165, 231}, {1, 2, 2, 2}},
        {"tick still queued", false, {33, 73, 113, 153}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::Headless h(32, 32);
        const std::uint32_t start = h.system.now;
        pf::TimerRef timer = pf::CreateTimer(30.0f);
        std::vector<std::uint32_t> starts, returns;
        for (int pass = 0; pass < 4; ++pass) {
            returns.push_back(pf::WaitTimer(*timer));
            starts.push_back(h.system.now - start);
            h.system.Advance(40);
            if (c.keyQuery) pf::KeyHit(pf::vk::kEscape);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(returns, c.returns);
    }
}

TEST(Timer, WaitHandlesOtherMessagesWhileBlocked) {
    testing_support::Headless h;
    pf::TimerRef timer = pf::CreateTimer(30.0f);
    h.system.PushAt(h.system.now + 10, {pf::SysEvent::Kind::KeyDown, 27});
    pf::WaitTimer(*timer);
    EXPECT_EQ(h.platform->input.PeekHits(27), 1);
}

// Ticks of a stopped timer still queued when a new timer takes its slot: the
// new timer's first wait blocks for its own first tick and counts only that.
TEST(Timer, QueuedTicksOfAStoppedTimerDoNotReachTheNextOne) {
    testing_support::Headless h;
    pf::TimerRef fast = pf::CreateTimer(500.0f);
    ASSERT_TRUE(fast);
    const int slot = fast->slot;
    h.system.Advance(30);  // 15 ticks queued, none handled
    fast.reset();
    const std::uint32_t start = h.system.now;
    pf::TimerRef slow = pf::CreateTimer(2.0f);
    ASSERT_TRUE(slow);
    ASSERT_EQ(slow->slot, slot);  // the freed slot, where the old ticks point
    EXPECT_EQ(pf::WaitTimer(*slow), 1u);
    EXPECT_EQ(h.system.now, start + 500);
}

}  // namespace
