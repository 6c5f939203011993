#include "pipewalk/tgame.h"

#include "pipewalk/globals.h"
#include "pipewalk/tmap.h"
#include "pipewalk/twobble.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "platform/window.h"

namespace pipewalk {

int TGame::Init() {
    // Drawn in the new window's white on its black back buffer.
    pf::DrawText("Loading...", 2.0f, 2.0f);
    pf::Present(-1);
    pf::SeedRandom(pf::Millisecs());
    background = pf::Require(pf::LoadImage("img/back.jpg", -1));
    TWobble::Init();
    TMap::Init();
    TMap::Create();
    return 0;
}

int TGame::Run() {
    for (;;) {
        pf::SetColor(255, 255, 255);
        // Shows what the previous pass drew; the first pass shows the bake's black.
        pf::Present(-1);
        pf::ClearScreen();
        pf::WaitTimer(*timer);  // the tick count is dropped: no catch-up
        pf::DrawImage(*background, 0.0f, 0.0f, 0);
        TMap::DrawSimple();
        TWobble::Update();
        TWobble::Draw();
        pf::SetColor(0, 0, 0);
        pf::FillRect(0.0f, 0.0f, 200.0f, 600.0f);  // the black panel, over everything
        if (pf::KeyHit(pf::vk::kEscape) != 0) return 0;
    }
}

}  // namespace pipewalk
