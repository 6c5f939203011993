#include "ballshoot/game_loop.h"

#include "ballshoot/globals.h"
#include "ballshoot/tball.h"
#include "ballshoot/tschuss.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/numbers.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace ballshoot {

using pf::vk::kEscape;
using pf::vk::kLeft;
using pf::vk::kRight;

void GameLoop() {
    for (;;) Frame();
}

void Frame() {
    DrawFrame();
    pf::WaitTimer(*timer);
    pf::Present(-1);
}

void MusicRule() {
    if (!pf::ChannelPlaying(bgmChannel)) pf::PlaySound(bgmSound, bgmChannel);
}

void FireRule() {
    // Each query only where it is needed: hits are taken only by the queries made.
    int rightHits = 0;
    if (pf::KeyDown(kLeft)) rightHits = pf::KeyHit(kRight);
    bool fire = rightHits != 0;
    if (!fire && pf::KeyHit(kLeft) != 0) fire = pf::KeyDown(kRight);
    if (!fire) return;
    curShot =
        TSchuss::NSchuss(Narrow(Wide(playerX) + 24.0), playerY, static_cast<float>(shotImg->height),
                         static_cast<float>(shotImg->width), 5.0f);
    pf::PlaySound(shSound, shChannel);
}

void DirectionRule() {
    // Every test asks again, so a key changing between queries can make two
    // tests match (the later wins) or none (dir stays).
    if (pf::KeyDown(kLeft) && !pf::KeyDown(kRight)) dir = -1;
    if (pf::KeyDown(kRight) && !pf::KeyDown(kLeft)) dir = 1;
    if (pf::KeyDown(kLeft) && pf::KeyDown(kRight)) dir = 0;
    if (!pf::KeyDown(kLeft) && !pf::KeyDown(kRight)) dir = 0;
}

void StageChange() {
    pf::Pause(500);
    stage = stage + 1;
    for (;;) {
        pf::ClearScreen();
        if (pf::KeyDown(kRight)) break;
        if (pf::KeyDown(kLeft)) pf::EndProgram();
        MusicRule();
        pf::DrawImage(*bgImg, 0.0f, 0.0f, 0);
        pf::Present(-1);
    }
    curBall = TBall::NBall(playerX, 1.0f, 0.5f, static_cast<float>(ballImg->height), 3.0f, 1, 1.0f);
    gravity = Narrow(Wide(gravity) + Wide(0.1f));
}

void MovementTick(std::uint32_t now) {
    const std::uint32_t since = now - static_cast<std::uint32_t>(lastTick);
    // Compared signed, so ticks go on across the clock's wrap. Before the first
    // tick (lastTick still 0) it is compared unsigned, so that a clock already
    // past 2^31 ms does not hold the player still until the clock wraps.
    const bool tick = lastTick == 0 ? since > 60u : static_cast<std::int32_t>(since) > 60;
    if (!tick) return;
    lastTick = static_cast<std::int32_t>(now);
    if (dir == 1) {
        hiFrame = 7;
        loFrame = 0;
        playerX = Narrow(Wide(playerX) + 16.0);
        if (playerX > 592.0f) playerX = 592.0f;
    }
    if (dir == -1) {
        hiFrame = 15;
        loFrame = 8;
        playerX = Narrow(Wide(playerX) - 16.0);
        if (playerX < 0.0f) playerX = 0.0f;
    }
    animFrame = animFrame + 1;
    if (animFrame > hiFrame) animFrame = loFrame;
}

std::string ScoreLine() {
    return "Stage " + pf::NumberText(stage) + " - Punkte: " + pf::NumberText(score);
}

namespace {

void BallPass() {
    pf::TListEnum walk = TBall::list->ObjectEnumerator();
    while (walk.HasNext()) {
        curBall = std::dynamic_pointer_cast<TBall>(walk.NextObject());
        if (curBall && curBall->Upd() == 1) score = score - 1;
    }
}

void ShotPass() {
    if (!curShot) return;
    pf::TListEnum walk = TSchuss::list->ObjectEnumerator();
    while (walk.HasNext()) {
        curShot = std::dynamic_pointer_cast<TSchuss>(walk.NextObject());
        if (curShot) curShot->Upd();
    }
}

}  // namespace

void DrawFrame() {
    pf::ClearScreen();
    MusicRule();
    const std::uint32_t now = pf::Millisecs();  // also for a tick after a stage change
    pf::DrawImage(*bgImg, 0.0f, 0.0f, 0);
    if (pf::KeyHit(kEscape) != 0) pf::EndProgram();
    FireRule();
    DirectionRule();
    if (!curBall) {
        StageChange();
    } else {
        BallPass();
    }
    ShotPass();
    MovementTick(now);
    pf::DrawImage(*playerImg, playerX, playerY, dir != 0 ? animFrame : 0);
    pf::DrawText(ScoreLine(), 2.0f, 2.0f);
}

}  // namespace ballshoot
