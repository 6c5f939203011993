#include "ballshoot/tschuss.h"

#include "ballshoot/globals.h"
#include "platform/draw.h"

namespace ballshoot {

std::shared_ptr<pf::TList> TSchuss::list;

std::shared_ptr<TSchuss> TSchuss::NSchuss(float x, float y, float lang, float breit, float life) {
    auto shot = pf::NewInList<TSchuss>(list);
    shot->x = x;
    shot->y = y;
    shot->lang = lang;
    shot->breit = breit;
    shot->life = life;
    return shot;
}

int TSchuss::Upd() {
    // Stored as a float each time: 51 updates from 5.0 (a wider life would end after 50).
    life = Narrow(Wide(life) - Wide(0.1f));
    y = Narrow(Wide(y) - 10.0);
    pf::DrawImage(*shotImg, x, y, 0);
    if (life < 0.0f) KSchuss();
    return 0;
}

int TSchuss::KSchuss() {
    list->Remove(shared_from_this());
    return 0;
}

}  // namespace ballshoot
