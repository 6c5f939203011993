// TBall: a ball that falls, bounces on the floor line, turns at the walls,
// spins, costs the player a point a frame while it touches them, and splits in
// two smaller balls when a shot hits it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/list.h"

namespace ballshoot {

struct TBall : pf::TObject {
    float x = 0.0f;        // centre, window px
    float y = 0.0f;        // centre, window px, growing downward
    float rad = 0.0f;      // side of the square collision box (the diameter), px
    float rot = 0.0f;      // drawing rotation, degrees; one more or less each update
    float drx = 0.0f;      // horizontal speed, px per update
    std::int32_t dry = 0;  // 1 falling, anything else rising
    float nrg = 0.0f;      // vertical speed, px per update
    float scl = 0.0f;      // size class and drawing scale: 1.0, 0.8, 0.7 or 0.6

    // The live balls, oldest first; Null until the first ball is made.
    static std::shared_ptr<pf::TList> list;

    // Makes a ball with these values (rot 0.0) at the end of the ball list,
    // creating the list on first use.
    static std::shared_ptr<TBall> NBall(float x, float y, float nrg, float rad, float drx,
                                        std::int32_t dry, float scl);
    // Moves, draws and tests the ball; 1 when it touches the player.
    std::uint8_t Upd();
    // Takes this ball out of the ball list; curBall becomes Null when that empties it.
    int KBall();
};

}  // namespace ballshoot
