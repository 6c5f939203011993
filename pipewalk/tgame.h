// TGame: the loading step and the main loop of pipewalk.
#pragma once

namespace pipewalk {

struct TGame {
    // Shows "Loading...", seeds the random numbers, loads the background, prepares
    // the figure and bakes the level.
    static int Init();
    // One pass per timer wait until a pass ends with Escape hit.
    static int Run();
};

}  // namespace pipewalk
