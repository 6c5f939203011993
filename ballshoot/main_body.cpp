#include "ballshoot/main_body.h"

#include "ballshoot/game_loop.h"
#include "ballshoot/startup.h"
#include "platform/platform.h"

namespace ballshoot {

int MainBody() {
    pf::Platform& platform = pf::Platform::Current();
    if (platform.mainBodyRan) return 0;
    platform.mainBodyRan = true;
    StartUp();
    TitleScreen();
    GameLoop();
}

}  // namespace ballshoot
