// TWobble: the walking figure. It meets the level only through one-pixel
// probes tested against mapImage at (200, 0).
#pragma once

namespace pipewalk {

struct TWobble {
    // Loads the figure's cells and makes the red collision probe; ends with the
    // back buffer cleared and the colour white.
    static int Init();
    // One step: lock countdown, gravity or climb, jump step, arrow keys, animation.
    static int Update();
    // Draws the figure, mirrored when `dir` is -1; leaves the scale at (1, 1).
    static int Draw();
};

}  // namespace pipewalk
