#include "ballshoot/startup.h"

#include "ballshoot/globals.h"
#include "ballshoot/tball.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace ballshoot {

namespace {

pf::ImageRef Picture(const char* path) {
    return pf::Require(pf::LoadImage(path, -1));
}

pf::SoundRef Sound(const char* path) {
    return pf::Require(pf::LoadSound(path, 0));
}

}  // namespace

void StartUp() {
    hiFrame = 0;
    loFrame = 0;
    // The system side (messages, periodic timers). The picture and sound
    // decoders need no set-up, the sound output opens with the first sound
    // operation, and drawing and polled input come with the window.
    pf::InitFacilities();
    // The system looks for the sound output while the window opens and the
    // pictures load; the first sound operation waits for it.
    pf::PrepareSoundOutput();
    // TSchuss and TBall are C++ types: nothing to register at run time.
    if (!pf::OpenWindow(640, 480, 0, 60, 0)) pf::Stop(pf::LastError());
    pf::SetBlend(pf::Blend::Alpha);  // for every picture of the game

    titleImg = Picture("t.jpg");
    bgImg = Picture("bg.jpg");
    shotImg = Picture("sh.png");
    ballImg = Picture("as.png");
    pf::SetImageHandle(*ballImg, static_cast<float>(ballImg->width / 2),
                       static_cast<float>(ballImg->height / 2));

    curBall = TBall::NBall(100.0f, 1.0f, 0.5f, static_cast<float>(ballImg->height), 3.0f, 1, 1.0f);
    timer = pf::Require(pf::CreateTimer(60.0f));

    exSound = Sound("ex.ogg");
    exChannel = pf::AllocChannel();
    shSound = Sound("sh.ogg");
    shChannel = pf::AllocChannel();
    playerImg = pf::Require(pf::LoadAnimImage("pl.png", 48, 64, 0, 16, -1));
    playerY = static_cast<float>(floorY - 64);
    bgmSound = Sound("bgm.ogg");
    bgmChannel = pf::AllocChannel();
    pf::PlaySound(bgmSound, bgmChannel);
}

void TitleScreen() {
    for (;;) {
        pf::ClearScreen();
        if (pf::KeyHit(pf::vk::kLeft) != 0) pf::EndProgram();
        if (pf::KeyHit(pf::vk::kRight) != 0) return;
        pf::DrawImage(*titleImg, 0.0f, 0.0f, 0);
        pf::Present(-1);
    }
}

}  // namespace ballshoot
