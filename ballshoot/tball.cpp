#include "ballshoot/tball.h"

#include "ballshoot/globals.h"
#include "platform/draw.h"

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

// Until the balls move: drawn where they stand.
std::uint8_t TBall::Upd() {
    pf::DrawImage(*ballImg, x, y, 0);
    return 0;
}

int TBall::KBall() {
    list->Remove(shared_from_this());
    if (list->Count() == 0) curBall = nullptr;
    return 0;
}

}  // namespace ballshoot
