#include "ballshoot/main_body.h"

#include "ballshoot/globals.h"
#include "ballshoot/startup.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace ballshoot {

int MainBody() {
    pf::Platform& platform = pf::Platform::Current();
    if (platform.mainBodyRan) return 0;
    platform.mainBodyRan = true;
    StartUp();
    TitleScreen();
    // Until the game loop exists: background, Escape, timer wait, present.
    for (;;) {
        pf::ClearScreen();
        pf::DrawImage(*bgImg, 0.0f, 0.0f, 0);
        if (pf::KeyHit(pf::vk::kEscape) != 0) pf::EndProgram();
        pf::WaitTimer(*timer);
        pf::Present(-1);
    }
}

}  // namespace ballshoot
