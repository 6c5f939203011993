// The main body of pipewalk: run once by the platform's start-up.
#pragma once

namespace pipewalk {

// Creates the timer, the level grid and the window, then runs the loading
// step and the main loop. Returns 0 once Escape ends the loop.
int MainBody();

}  // namespace pipewalk
