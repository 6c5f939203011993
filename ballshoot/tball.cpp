#include "ballshoot/tball.h"

#include "ballshoot/globals.h"
#include "ballshoot/tschuss.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/numbers.h"

namespace ballshoot {

std::shared_ptr<pf::TList> TBall::list;

std::shared_ptr<TBall> TBall::NBall(float x, float y, float nrg, float rad, float drx,
                                    std::int32_t dry, float scl) {
    auto ball = pf::NewInList<TBall>(list);
    ball->x = x;
    ball->y = y;
    ball->nrg = nrg;
    ball->rad = rad;
    ball->drx = drx;
    ball->dry = dry;
    ball->scl = scl;
    return ball;
}

std::uint8_t TBall::Upd() {
    // KBall may take the list's reference, and a split moves curBall on: this
    // keeps the ball alive until the update returns.
    const std::shared_ptr<pf::TObject> keep = shared_from_this();

    // The box, from the position before the moves; edges exclusive.
    const std::int32_t left = pf::Whole(Wide(x) - Wide(rad) / 2.0);
    const std::int32_t top = pf::Whole(Wide(y) - Wide(rad) / 2.0);
    const std::int32_t right = pf::Whole(left + Wide(rad));
    const std::int32_t bottom = pf::Whole(top + Wide(rad));

    // Only the player's top-left point counts.
    std::uint8_t touch = 0;
    if (Wide(playerX) > left && Wide(playerY) > top && Wide(playerX) < right &&
        Wide(playerY) < bottom) {
        touch = 1;
    }

    if (dry == 1) {
        nrg = Narrow(Wide(nrg) + Wide(gravity));
        y = Narrow(Wide(y) + Wide(nrg));
        const double bounceLine = floorY - Wide(rad) / 2.0;
        if (Wide(y) > bounceLine) {
            // Not reversed, not damped: it rises as fast as it fell, plus a little.
            dry = -1;
            y = Narrow(bounceLine);
            nrg = Narrow(Wide(nrg) + Wide(gravity) * 0.75);
        }
    } else {
        nrg = Narrow(Wide(nrg) - Wide(gravity));
        y = Narrow(Wide(y) - Wide(nrg));
        if (nrg < 0.0f) dry = 1;
    }

    // Turns past a wall limit, without a clamp.
    x = Narrow(Wide(x) + Wide(drx));
    if (Wide(x) < Wide(rad) / 2.0 || Wide(x) > 640.0 - Wide(rad) / 2.0)
        drx = Narrow(0.0 - Wide(drx));
    rot = Narrow(Wide(rot) + (drx > 0.0f ? 1.0 : -1.0));

    pf::SetRotation(rot);
    pf::SetScale(scl, scl);
    pf::DrawImage(*ballImg, x, y, 0);
    pf::SetRotation(0.0f);
    pf::SetScale(1.0f, 1.0f);

    // The first shot in list order that crosses the box of before the moves.
    bool hit = false;
    if (curShot) {
        pf::TListEnum walk = TSchuss::list->ObjectEnumerator();
        while (walk.HasNext()) {
            curShot = std::dynamic_pointer_cast<TSchuss>(walk.NextObject());
            if (!curShot) continue;
            const std::int32_t column = pf::Whole(Wide(curShot->x));
            const std::int32_t upper = pf::Whole(Wide(curShot->y));
            const std::int32_t lower = pf::Whole(Wide(curShot->y) + Wide(curShot->lang));
            if (left < column && column < right &&
                ((top < upper && upper < bottom) || (top < lower && lower < bottom))) {
                curShot->KSchuss();
                hit = true;
                break;
            }
        }
    }
    if (!hit) return touch;

    if (!pf::ChannelPlaying(exChannel)) pf::PlaySound(exSound, exChannel);
    // Exact comparisons: the children's scales are these same floats.
    float childScale = 0.0f;
    if (scl == 1.0f) {
        score = score + 1;
        childScale = 0.8f;
    } else if (scl == 0.8f) {
        score = score + 2;
        childScale = 0.7f;
    } else if (scl == 0.7f) {
        score = score + 3;
        childScale = 0.6f;
    } else if (scl == 0.6f) {
        score = score + 4;
    }
    if (childScale != 0.0f) {
        const float size = Narrow(Wide(rad) * Wide(childScale));
        curBall = NBall(x, y, nrg, size, Narrow(0.0 - Wide(drx)), dry, childScale);
        curBall = NBall(x, y, nrg, size, drx, dry, childScale);
    }
    KBall();
    return touch;
}

int TBall::KBall() {
    list->Remove(shared_from_this());
    if (list->Count() == 0) curBall = nullptr;
    return 0;
}

}  // namespace ballshoot
