// The program-wide variables of pipewalk. They live from start-up to the end
// of the process; each is written only by the type that owns it.
#pragma once

#include <cstdint>

#include "pipewalk/level_map.h"
#include "platform/image.h"
#include "platform/timer.h"

namespace pipewalk {

// Main body.
extern pf::TimerRef timer;  // 30 Hz, created before the window
extern LevelMap map;        // the level's cells, filled by TMap::Create

// TGame.
extern pf::ImageRef background;  // "img/back.jpg"

// TMap.
extern pf::ImageRef mapImage;        // the baked level, 600 x 600, masked, drawn at (200, 0)
extern pf::ImageRef rightExitImage;  // cell value 3
extern pf::ImageRef leftExitImage;   // cell value 2
extern pf::ImageRef pipeImage;       // cell value 1
extern pf::ImageRef floorImage;      // the floor strip at (200, 550)
extern pf::ImageRef breakImage;      // the break over the floor strip
extern std::int32_t breakX;          // break picture's offset from the level's left edge, 50..499

// TWobble: the walking figure.
extern std::int32_t figureX;  // reference point, window pixels
extern std::int32_t figureY;
extern std::int32_t dir;         // 1 as stored, -1 mirrored
extern std::uint8_t frame;       // cell drawn: 0..2
extern std::uint8_t step;        // walking updates towards the next cell: 0..5
extern std::uint8_t jump;        // jump steps still to come: 0..13
extern std::uint8_t lock;        // a jump starts only at 0: 0..30
extern pf::ImageRef walkImage;   // "img/walk.png", 3 cells of 25 x 21, handle (12, 10)
extern pf::ImageRef probeImage;  // 1 x 1 opaque collision probe

// Puts every variable back to its value at program start, for tests that run
// the game more than once in one process.
void ResetState();

}  // namespace pipewalk
