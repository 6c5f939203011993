// The program-wide variables of ballshoot. They live from start-up to the end
// of the process; start-up sets the pictures, sounds, channels, the timer and
// the first ball once, the game loop and the two object types the rest.
//
// Numbers: every fractional value is a 32-bit float. Sums, products and limits
// are formed in double from the stored floats (Wide) and rounded to 32 bits
// once, where they are stored (Narrow); the rounding at every store decides how
// long a shot lives and how the balls bounce.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/image.h"
#include "platform/timer.h"

namespace ballshoot {

struct TSchuss;
struct TBall;

constexpr double Wide(float value) {
    return value;
}
constexpr float Narrow(double value) {
    return static_cast<float>(value);
}

extern std::shared_ptr<TSchuss> curShot;  // the shot last created or visited; Null until the first
extern std::shared_ptr<TBall> curBall;    // the ball last created or visited; Null: stage cleared
extern float gravity;                     // balls' acceleration, px per frame per frame
extern std::int32_t floorY;               // the floor line the balls bounce on, px
extern std::int32_t score;                // points; may fall below 0
extern std::int32_t stage;
extern float playerX;           // player picture's left edge, 0..592 px
extern float playerY;           // its top edge: floorY - 64 after start-up
extern std::int32_t animFrame;  // player cell, 0..15
extern std::int32_t lastTick;   // clock reading of the last movement tick, ms
extern std::int32_t dir;        // -1 left, 0 standing, 1 right
extern pf::ImageRef shotImg;    // "sh.png"
extern pf::ImageRef ballImg;    // "as.png", handle at its centre
extern pf::ImageRef playerImg;  // "pl.png", 16 cells of 48 x 64
extern pf::SoundRef exSound;    // "ex.ogg", a ball hit
extern pf::ChannelRef exChannel;
extern pf::SoundRef shSound;  // "sh.ogg", a shot
extern pf::ChannelRef shChannel;
extern pf::SoundRef bgmSound;  // "bgm.ogg", the music
extern pf::ChannelRef bgmChannel;

// The main body's own.
extern pf::ImageRef titleImg;  // "t.jpg"
extern pf::ImageRef bgImg;     // "bg.jpg"
extern pf::TimerRef timer;     // 60 Hz frame timer
extern std::int32_t hiFrame;   // last cell of the current walk cycle
extern std::int32_t loFrame;   // first cell of the current walk cycle

// Puts every variable, and both type lists, back to its value at program
// start, for tests that run the game more than once in one process.
void ResetState();

}  // namespace ballshoot
