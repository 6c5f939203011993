/*
 * Runs start-up, the title screen, then the game loop, in that order.
 */
#include "ballshoot/main_body.h"

#include "ballshoot/game_loop.h"
#include "ballshoot/startup.h"

namespace ballshoot {

int MainBody() {
    StartUp();
    TitleScreen();
    GameLoop();
}

}  // namespace ballshoot
