/*
 * Sets up a platform over the scripted system, optionally opens a window, and reads pixels from
 * the current screen's back buffer.
 */
#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include "platform/window.h"

namespace testing_support {

Headless::Headless(int width, int height, int rate) {
    platform = std::make_unique<pf::Platform>(system);
    pf::InitFacilities();
    // A zero or negative size skips the window.
    if (width > 0 && height > 0) {
        EXPECT_TRUE(pf::OpenWindow(width, height, 0, rate, 0));
    }
}

Headless::~Headless() = default;

pf::Surface& Headless::Back() {
    return pf::Screen().back;
}

std::uint32_t Headless::Pixel(int x, int y) {
    return Back().At(x, y);
}

}  // namespace testing_support
