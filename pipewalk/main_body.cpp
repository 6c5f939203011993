#include "pipewalk/main_body.h"

#include "pipewalk/globals.h"
#include "pipewalk/tgame.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace pipewalk {

int MainBody() {
    pf::InitFacilities();
    // Ticks from now on: those counted while the window opens and the level bakes count too.
    timer = pf::Require(pf::CreateTimer(30.0f));
    map = LevelMap{};
    if (!pf::OpenWindow(800, 600, 0, 60, 0)) pf::Stop(pf::LastError());
    TGame::Init();
    TGame::Run();
    return 0;
}

}  // namespace pipewalk
