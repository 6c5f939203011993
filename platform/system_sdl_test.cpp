#include "platform/system_sdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// SDL's dummy video driver (chosen through the environment, which outranks
// the system's own X11 hint) brings the real system up without a display.
class SdlSystemTimer : public testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

// Timers stopped the moment their first tick is seen, while the tick's
// callback often still runs on SDL's timer thread: it must not reach the
// stopped timer's state (the sanitizer build reports that), and no tick of a
// stopped timer arrives afterwards.
TEST_F(SdlSystemTimer, StoppingWhileATickIsUnderWay) {
    pf::SdlSystem system;
    std::string error;
    ASSERT_TRUE(system.Init(error)) << error;
    pf::SysEvent event;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(system.StartTimer(0, 1));
        bool ticked = false;
        while (!ticked) {
            while (!ticked && system.Poll(event)) {
                ticked = event.kind == pf::SysEvent::Kind::TimerTick;
            }
        }
        system.StopTimer(0);
        while (system.Poll(event)) {
        }
    }
    system.Sleep(20);
    int ticks = 0;
    while (system.Poll(event)) ticks += event.kind == pf::SysEvent::Kind::TimerTick;
    EXPECT_EQ(ticks, 0);
}

}  // namespace
