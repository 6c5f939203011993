#include "pipewalk/twobble.h"

#include "pipewalk/globals.h"
#include "platform/collide.h"
#include "platform/draw.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace pipewalk {

namespace {

// Is the level picture solid at window pixel (x, y)?
bool ProbeHits(std::int32_t x, std::int32_t y) {
    return pf::ImagesCollide(*probeImage, static_cast<float>(x), static_cast<float>(y), 0,
                             *mapImage, 200.0f, 0.0f, 0);
}

// Position arithmetic, probe points included, wraps at 32 bits instead of
// overflowing after months of falling or walking.
std::int32_t Moved(std::int32_t value, std::int32_t by) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(by));
}

}  // namespace

int TWobble::Init() {
    walkImage = pf::Require(pf::LoadAnimImage("img/walk.png", 25, 21, 0, 3, -1));
    pf::SetImageHandle(*walkImage, static_cast<float>(walkImage->width / 2),
                       static_cast<float>(walkImage->height / 2));
    probeImage = pf::Require(pf::CreateImage(1, 1, 1, -1));
    // The probe's one pixel comes from a red square that is never presented.
    pf::SetColor(255, 0, 0);
    pf::FillRect(0.0f, 0.0f, 10.0f, 10.0f);
    pf::GrabImage(*probeImage, 5, 5, 0);
    pf::ClearScreen();
    pf::SetColor(255, 255, 255);
    return 0;
}

int TWobble::Update() {
    if (lock > 0) --lock;

    if (!ProbeHits(figureX, Moved(figureY, 10))) {
        figureY = Moved(figureY, 4);  // in the air: fall
        lock = 2;
    } else {
        while (ProbeHits(figureX, Moved(figureY, 9))) figureY = Moved(figureY, -1);  // climb out
    }

    if (jump > 0) {
        lock = 30;
        --jump;
        if (!ProbeHits(figureX, Moved(figureY, -8))) {
            figureY = Moved(figureY, -10);
        } else {
            jump = 0;  // head against something solid
        }
    }

    // Each query handles messages first, so the order of the queries matters.
    if (pf::KeyDown(pf::vk::kLeft) && pf::KeyDown(pf::vk::kRight)) {
        if (lock == 0) jump = 13;
    } else if (pf::KeyDown(pf::vk::kLeft)) {
        dir = -1;
        figureX = Moved(figureX, -4);
        ++step;
    } else if (pf::KeyDown(pf::vk::kRight)) {
        dir = 1;
        figureX = Moved(figureX, 4);
        ++step;
    } else {
        frame = 0;
    }

    if (step > 5) {
        ++frame;
        step = 0;
    }
    if (frame == 3) frame = 0;
    return 0;
}

int TWobble::Draw() {
    pf::SetScale(static_cast<float>(dir), 1.0f);
    pf::DrawImage(*walkImage, static_cast<float>(figureX), static_cast<float>(figureY), frame);
    pf::SetScale(1.0f, 1.0f);
    return 0;
}

}  // namespace pipewalk
