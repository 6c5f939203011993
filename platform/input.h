// Polled keyboard: per virtual-key code, whether the key is held and how many
// times it went down since the game last asked.
//
// The state is kept here from key events, not read from the system, so a press
// and release between two queries still counts. Auto-repeat adds no hits; losing
// or regaining the focus clears everything.
#pragma once

#include <array>

#include "platform/keys.h"

namespace pf {

class Input {
  public:
    void KeyPressed(int key, bool repeat);
    void KeyReleased(int key);
    void Reset();  // every key up, every hit count 0

    bool Held(int key) const;
    int TakeHits(int key);  // returns the count and resets it
    int PeekHits(int key) const;

  private:
    std::array<bool, vk::kCount> held_{};
    std::array<int, vk::kCount> hits_{};
};

// Queries of the open window's input; each handles pending messages first.
int KeyHit(int key);
bool KeyDown(int key);

}  // namespace pf
