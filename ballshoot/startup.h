// Start-up and the title screen of ballshoot.
#pragma once

namespace ballshoot {

// Opens the window, loads the pictures and sounds, makes the first ball and the
// frame timer, and starts the music once. A picture or sound that cannot be
// loaded stops the program (pf::Stop) with a message naming the file.
void StartUp();

// Shows the title picture until Left (the program ends) or Right (returns, so
// the game loop begins) is hit. Left is asked first in every pass.
void TitleScreen();

}  // namespace ballshoot
