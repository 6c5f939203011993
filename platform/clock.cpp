/*
 * Forwards the millisecond clock and the pause to the current platform's system services.
 */
#include "platform/clock.h"

#include "platform/platform.h"

namespace pf {

std::uint32_t Millisecs() {
    return Platform::Current().system.Millis();
}

void Pause(std::uint32_t ms) {
    Platform::Current().system.Sleep(ms);
}

}  // namespace pf
