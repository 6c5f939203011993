/*
 * Defines every program-wide variable with its start value. ResetState writes the same values back
 * and also drops the shot and ball lists, so the game can run again in one process. A new variable
 * needs both its definition here and a matching line in ResetState.
 */
#include "ballshoot/globals.h"

#include "ballshoot/tball.h"
#include "ballshoot/tschuss.h"

namespace ballshoot {

std::shared_ptr<TSchuss> curShot;
std::shared_ptr<TBall> curBall;
float gravity = 0.25f;
std::int32_t floorY = 400;
std::int32_t score = 0;
std::int32_t stage = 1;
float playerX = 320.0f;
float playerY = 0.0f;
std::int32_t animFrame = 0;
std::int32_t lastTick = 0;
std::int32_t dir = 0;
pf::ImageRef shotImg, ballImg, playerImg;
pf::SoundRef exSound, shSound, bgmSound;
pf::ChannelRef exChannel, shChannel, bgmChannel;

pf::ImageRef titleImg, bgImg;
pf::TimerRef timer;
std::int32_t hiFrame = 0;
std::int32_t loFrame = 0;

void ResetState() {
    curShot.reset();
    curBall.reset();
    TSchuss::list.reset();
    TBall::list.reset();
    // These are the same literals as the definitions above, so change both together.
    gravity = 0.25f;
    floorY = 400;
    score = 0;
    stage = 1;
    playerX = 320.0f;
    playerY = 0.0f;
    animFrame = 0;
    lastTick = 0;
    dir = 0;
    shotImg.reset();
    ballImg.reset();
    playerImg.reset();
    exSound.reset();
    shSound.reset();
    bgmSound.reset();
    exChannel.reset();
    shChannel.reset();
    bgmChannel.reset();
    titleImg.reset();
    bgImg.reset();
    timer.reset();
    hiFrame = 0;
    loFrame = 0;
}

}  // namespace ballshoot
