// TMap: the pipe level. Generated once at start, baked into mapImage, then
// drawn as that one picture every frame.
#pragma once

namespace pipewalk {

struct TMap {
    // Loads the five level pictures.
    static int Init();
    // Fills `map` from the random numbers, sets `breakX`, bakes `mapImage`;
    // leaves the back buffer cleared.
    static int Create();
    // Draws the cells, the floor strip and the break picture (used by the bake).
    static int Draw();
    // Draws `mapImage` at (200, 0).
    static int DrawSimple();
};

}  // namespace pipewalk
