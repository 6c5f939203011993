#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/headless.h"

namespace {

using Kind = pf::SysEvent::Kind;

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
    for (int i = 0; i < 5; ++i) h.system.Push({Kind::KeyDown, pf::vk::kLeft, true});
    EXPECT_TRUE(pf::KeyDown(pf::vk::kLeft));
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 1);
    h.system.ReleaseKey(pf::vk::kLeft);
    h.system.PressKey(pf::vk::kLeft);
    h.system.ReleaseKey(pf::vk::kLeft);
    h.system.PressKey(pf::vk::kLeft);
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 2);
}

TEST(Input, FocusLossAndRegainClearEverything) {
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

TEST(Input, KeysHeldWhenTheWindowOpensCountAsUp) {
    testing_support::Headless h;
    h.system.PressKey(pf::vk::kLeft);
    ASSERT_TRUE(pf::OpenWindow(32, 32));
    EXPECT_FALSE(pf::KeyDown(pf::vk::kLeft));
    EXPECT_EQ(pf::KeyHit(pf::vk::kLeft), 0);
}

TEST(Input, CloseRequestsAreSwallowed) {
    testing_support::Headless h(32, 32);
    h.system.Push({Kind::CloseRequest});
    h.system.PressKey(pf::vk::kAlt);
    h.system.PressKey(pf::vk::kF1 + 3);  // Alt+F4 reaches polled input like any key
    EXPECT_EQ(pf::KeyHit(pf::vk::kF1 + 3), 1);
    EXPECT_TRUE(pf::WindowOpen());
}

TEST(Input, OutOfRangeCodesAreIgnored) {
    testing_support::Headless h(32, 32);
    h.system.PressKey(-4);
    h.system.PressKey(999);
    EXPECT_FALSE(pf::KeyDown(999));
    EXPECT_EQ(pf::KeyHit(-4), 0);
}

}  // namespace
