// Polled keyboard: per virtual-key code, whether the key is held and how many
// times it went down since the game last asked.
//
// The state is kept here from key events, not read from the system, so a press
// and release between two queries still counts. Auto-repeat adds no hits; losing
// or regaining the focus clears everything.
//
// A key that is physically down when the state is cleared (the window opening,
// a focus change) stays up, with no hits, until its release arrives: what the
// system sends for it before then (auto-repeat, or a first down reported as
// fresh because the key went down while another window had the focus) is no
// press. Only a later down counts.
#pragma once

#include <array>

#include "platform/keys.h"

namespace pf {

class Input {
  public:
    void KeyPressed(int key, bool repeat);
    void KeyReleased(int key);
    // Every key up, every hit count 0; the keys in `down` are held right now
    // and are ignored until released.
    void Reset(const KeySet& down = {});

    bool Held(int key) const;
    int TakeHits(int key);  // returns the count and resets it
    int PeekHits(int key) const;

  private:
    std::array<bool, vk::kCount> held_{};
    std::array<int, vk::kCount> hits_{};
    KeySet latched_;  // down at the last reset and not released since
};

// Queries of the open window's input; each handles pending messages first.
int KeyHit(int key);
bool KeyDown(int key);

}  // namespace pf
