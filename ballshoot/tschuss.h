// TSchuss: a shot rising straight up from the player, 10 px an update, until
// its life runs out or a ball takes it.
#pragma once

#include <memory>

#include "platform/list.h"

namespace ballshoot {

struct TSchuss : pf::TObject {
    float x = 0.0f;      // left edge, window px; fixed
    float y = 0.0f;      // top edge, window px
    float lang = 0.0f;   // length: the shot picture's height, px
    float breit = 0.0f;  // width: the shot picture's width, px
    float life = 0.0f;   // 0.1 less every update; the shot ends below 0.0

    // The live shots, oldest first; Null until the first shot is made.
    static std::shared_ptr<pf::TList> list;

    // Makes a shot with these values at the end of the shot list, creating the
    // list on first use.
    static std::shared_ptr<TSchuss> NSchuss(float x, float y, float lang, float breit, float life);
    // Ages the shot, moves it up, draws it there, and removes it once its life is below 0.0.
    int Upd();
    // Takes this shot out of the shot list; changes nothing else.
    int KSchuss();
};

}  // namespace ballshoot
