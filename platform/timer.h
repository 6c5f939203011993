// Periodic timers. Ticks come from the system's timer thread as messages and
// are counted on the game thread when it handles its messages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace pf {

constexpr int kMaxTimers = 16;

class TTimer {
  public:
    float frequency = 0.0f;      // Hz
    std::uint32_t periodMs = 0;  // whole milliseconds of 1000 / frequency
    int slot = -1;               // index among the platform's timers
    std::uint32_t serial = 0;    // of its start, carried by its ticks
    std::uint32_t ticks = 0;     // counted so far
    std::uint32_t lastWait = 0;  // tick count at the end of the previous wait
};

using TimerRef = std::shared_ptr<TTimer>;

// The platform's table of live timers.
class TimerTable {
  public:
    int FreeSlot() const;  // -1 when all kMaxTimers are taken
    void Attach(const TimerRef& timer);
    void Detach(int slot);
    // A serial no timer started so far has had.
    std::uint32_t NewSerial() { return ++lastSerial_; }
    // Counts one tick of the timer in `slot`, if it still lives and the tick
    // is its own (not a queued one of the slot's previous timer).
    void Tick(int slot, std::uint32_t serial);

  private:
    std::array<std::weak_ptr<TTimer>, kMaxTimers> slots_{};
    std::uint32_t lastSerial_ = 0;
};

// Creates a timer ticking every whole(1000 / frequency) ms from now. Empty on failure
// (see LastError()): a bad frequency, all 16 timers taken, or the system refusing.
TimerRef CreateTimer(float frequency);
// Stops a timer and frees its slot.
void StopTimer(TTimer& timer);
// Blocks until a new message arrives and handles every pending one, and repeats
// that until the tick count differs from the count at the previous wait;
// returns the difference.
std::uint32_t WaitTimer(TTimer& timer);

}  // namespace pf
