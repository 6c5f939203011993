// A headless platform for tests: a ScriptedSystem, a Platform over it, and
// helpers to read the back buffer and the presented frames.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/surface.h"
#include "platform/system_scripted.h"

namespace testing_support {

class Headless {
  public:
    // Makes the platform current; opens a window of width × height unless 0.
    explicit Headless(int width = 0, int height = 0, int rate = 60);
    ~Headless();

    pf::ScriptedSystem system;
    std::unique_ptr<pf::Platform> platform;

    pf::Surface& Back();
    std::uint32_t Pixel(int x, int y);  // back buffer pixel, 0xAARRGGBB
};

}  // namespace testing_support
