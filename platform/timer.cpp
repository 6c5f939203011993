#include "platform/timer.h"

#include <cmath>

#include "platform/error.h"
#include "platform/platform.h"

namespace pf {

int TimerTable::FreeSlot() const {
    for (int i = 0; i < kMaxTimers; ++i) {
        if (slots_[i].expired()) return i;
    }
    return -1;
}

void TimerTable::Attach(const TimerRef& timer) {
    slots_[timer->slot] = timer;
}

void TimerTable::Detach(int slot) {
    if (slot >= 0 && slot < kMaxTimers) slots_[slot].reset();
}

void TimerTable::Tick(int slot, std::uint32_t serial) {
    if (slot < 0 || slot >= kMaxTimers) return;
    TimerRef timer = slots_[slot].lock();
    if (timer && timer->serial == serial) ++timer->ticks;
}

namespace {

// Stops the system timer when the game lets go of the last reference.
struct TimerDeleter {
    void operator()(TTimer* timer) const {
        // At process end the platform may already be gone, and its system timers with it.
        if (timer->slot >= 0 && Platform::Active() != nullptr) StopTimer(*timer);
        delete timer;
    }
};

}  // namespace

TimerRef CreateTimer(float frequency) {
    Platform& platform = Platform::Current();
    if (!(frequency > 0.0f) || !std::isfinite(frequency) || 1000.0 / frequency < 1.0) {
        SetLastError("cannot create a timer of " + std::to_string(frequency) +
                     " Hz: the period must be at least 1 ms");
        return nullptr;
    }
    int slot = platform.timers.FreeSlot();
    if (slot < 0) {
        SetLastError("cannot create a timer: all " + std::to_string(kMaxTimers) +
                     " timers are in use");
        return nullptr;
    }
    TimerRef timer(new TTimer, TimerDeleter{});
    timer->frequency = frequency;
    timer->periodMs = static_cast<std::uint32_t>(1000.0 / static_cast<double>(frequency));
    timer->slot = slot;
    timer->serial = platform.timers.NewSerial();
    if (!platform.system.StartTimer(slot, timer->periodMs, timer->serial)) {
        timer->slot = -1;
        SetLastError("cannot create a timer: the system refused a periodic timer");
        return nullptr;
    }
    platform.timers.Attach(timer);
    return timer;
}

void StopTimer(TTimer& timer) {
    Platform* platform = Platform::Active();
    if (timer.slot < 0 || platform == nullptr) return;
    platform->system.StopTimer(timer.slot);
    platform->timers.Detach(timer.slot);
    timer.slot = -1;
}

std::uint32_t WaitTimer(TTimer& timer) {
    Platform& platform = Platform::Current();
    if (timer.slot < 0) Stop("waiting for a timer that has been stopped");
    // Always block first: a tick that a key query has already counted does not
    // end this wait; one still queued does, since its message is new.
    do {
        platform.WaitMessages();
    } while (timer.ticks == timer.lastWait);
    std::uint32_t passed = timer.ticks - timer.lastWait;
    timer.lastWait = timer.ticks;
    return passed;
}

}  // namespace pf
