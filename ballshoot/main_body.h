// The main body of ballshoot: start-up, the title screen and the game loop.
#pragma once

namespace ballshoot {

// Never returns normally: the program ends from inside its loops (EndProgram).
int MainBody();

}  // namespace ballshoot
