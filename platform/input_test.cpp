/*
 * Checks polled keyboard input end to end through a headless platform: events are pushed into a
 * fake system, and KeyHit and KeyDown handle them before answering. The cases cover hits counted
 * between queries, auto-repeat, focus changes and window opening that reset the state, keys
 * physically held across such a reset, close requests and codes outside 1..255.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "tests/support/headless.h"

namespace {

using Kind = pf::SysEvent::Kind;

// Both events are handled by the first query, so the key reads as up, yet its one press is still
// counted.
TEST(Input, PressAndReleaseBetweenQueriesStillCounts) {
    testing_support::Headless h(32, 32);
    h.system.PressKey(pf::vk::kEscape);
    h.system.ReleaseKey(pf::vk::kEscape);
    EXPECT_FALSE(pf::KeyDown(pf::vk::kEscape));
    EXPECT_EQ(pf::KeyHit(pf::vk::kEscape), 1);
    EXPECT_EQ(pf::KeyHit(pf::vk::kEscape), 0);  // asking resets
}

TEST(Input, HeldKeyCountsOnceAndRepeatsAddNothing) {
    testing_support::Headless h(32, 32);
    h.system.PressKey(pf::vk::kLeft);
    // The five downs flagged as repeats leave the count at 1, because KeyPressed returns early for
    // any repeat.
    for (int i = 0; i < 5; ++i) h.system.Push({Kind::KeyDown, pf::vk::kLeft, true});
    EXPECT_TRUE(pf::KeyDown(pf::vk::kLeft));
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 1);
    h.system.ReleaseKey(pf::vk::kLeft);
    h.system.PressKey(pf::vk::kLeft);
    h.system.ReleaseKey(pf::vk::kLeft);
    h.system.PressKey(pf::vk::kLeft);
    // Two release-press pairs after taking the first hit give exactly 2, and the final press also
    // leaves the key held.
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 2);
}

TEST(Input, FocusLossAndRegainClearEverything) {
    // Either focus change resets the input, which clears the held Right and the pending Escape hit
    // alike.
    for (Kind focus : {Kind::FocusLost, Kind::FocusGained}) {
        testing_support::Headless h(32, 32);
        h.system.PressKey(pf::vk::kRight);
        h.system.PressKey(pf::vk::kEscape);
        h.system.Push({focus});
        EXPECT_FALSE(pf::KeyDown(pf::vk::kRight));
        EXPECT_EQ(pf::KeyHit(pf::vk::kEscape), 0);
        // A repeat of the still-held key after the focus change is no press.
        h.system.Push({Kind::KeyDown, pf::vk::kRight, true});
        EXPECT_EQ(pf::KeyHit(pf::vk::kRight), 0);
    }
}

// What SDL on X11 sends for Right around a reset of the input state, and what
// polled input must make of it. `down` is whether the key is physically held
// when the step is handled (what KeysDown reports then).
TEST(Input, AKeyHeldAtAResetCountsOnlyAfterItsReleaseAndANewPress) {
    // Each step sets the fake physical state of Right, then either opens the window or pushes one
    // Right event; a reset caused by the step latches Right only when `down` is true.
    struct Step {
        Kind kind;
        bool repeat;
        bool down;
        bool handled = true;  // false: left pending for what comes next
    };
    const Step open = {Kind::Other, false, true};  // the window opens
    const Step openUp = {Kind::Other, false, false};
    const Step fresh = {Kind::KeyDown, false, true};
    // Left pending, it is handled no earlier than the next step; in the first case that is after
    // the window opened with Right down, so it counts as no press.
    const Step queued = {Kind::KeyDown, false, true, false};
    const Step again = {Kind::KeyDown, true, true};
    const Step up = {Kind::KeyUp, false, false};
    const Step gained = {Kind::FocusGained, false, true};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool held;
        int hits;
    } cases[] = {
        {"pressed before the window opens, handled after it", {queued, open}, false, 0},
        {"held while opening: first down looks fresh, then repeats",
         {open, fresh, again, again},
         false,
         0},
        {"held while opening, released and pressed again",
         {open, fresh, again, up, fresh},
         true,
         1},
        {"held when the focus comes", {openUp, gained, fresh, again, again}, false, 0},
        {"held when the focus comes, released, pressed",
         {openUp, gained, fresh, up, fresh},
         true,
         1},
        // SDL releases held keys itself just before it reports the focus loss.
        {"held through a focus loss and back",
         {openUp,
          fresh,
          {Kind::KeyUp, false, true},
          {Kind::FocusLost, false, true},
          gained,
          fresh,
          again},
         false,
         0},
        {"released while the focus was elsewhere",
         {openUp,
          fresh,
          {Kind::KeyUp, false, true},
          {Kind::FocusLost, false, true},
          {Kind::FocusGained, false, false},
          fresh},
         true,
         1},
        {"a repeat alone is no press", {openUp, again, again}, false, 0},
    };
    // Tracing the third case: open latches Right, fresh and both repeats are ignored, up clears
    // the latch, and only the last fresh sets held with one hit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::Headless h;
        for (const Step& step : c.steps) {
            // Set before the step is handled so that any reset it causes reads this physical
            // state.
            h.system.keysDown.set(pf::vk::kRight, step.down);
            if (step.kind == Kind::Other) {
                ASSERT_TRUE(pf::OpenWindow(32, 32));
                continue;
            }
            h.system.Push({step.kind, pf::vk::kRight, step.repeat});
            if (step.handled) h.platform->PumpMessages();
        }
        EXPECT_EQ(pf::KeyDown(pf::vk::kRight), c.held);
        EXPECT_EQ(pf::KeyHit(pf::vk::kRight), c.hits);
    }
}

// Right is down when the window opens, so its later press is ignored, while Left, up at that
// moment, counts at once.
TEST(Input, OnlyTheKeysHeldAtTheResetAreHeldBack) {
    testing_support::Headless h;
    h.system.keysDown.set(pf::vk::kRight);
    ASSERT_TRUE(pf::OpenWindow(32, 32));
    h.system.PressKey(pf::vk::kRight);
    h.system.PressKey(pf::vk::kLeft);
    EXPECT_FALSE(pf::KeyDown(pf::vk::kRight));
    EXPECT_TRUE(pf::KeyDown(pf::vk::kLeft));
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 1);
}

// The close request is handled without closing the window, and Alt+F4 arrives as two ordinary key
// presses.
TEST(Input, CloseRequestsAreSwallowed) {
    testing_support::Headless h(32, 32);
    h.system.Push({Kind::CloseRequest});
    h.system.PressKey(pf::vk::kAlt);
    h.system.PressKey(pf::vk::kF1 + 3);  // Alt+F4 reaches polled input like any key
    EXPECT_EQ(pf::KeyHit(pf::vk::kF1 + 3), 1);
    EXPECT_TRUE(pf::WindowOpen());
}

// Valid accepts only codes 1 to 255, so both presses are dropped and the queries answer false and
// 0.
TEST(Input, OutOfRangeCodesAreIgnored) {
    testing_support::Headless h(32, 32);
    h.system.PressKey(-4);
    h.system.PressKey(999);
    EXPECT_FALSE(pf::KeyDown(999));
    EXPECT_EQ(pf::KeyHit(-4), 0);
}

}  // namespace
