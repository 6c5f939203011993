// The millisecond clock and the pause.
#pragma once

#include <cstdint>

namespace pf {

// Milliseconds from system start, 32 bits, wrapping.
std::uint32_t Millisecs();
// Blocks for `ms` milliseconds; handles no messages.
void Pause(std::uint32_t ms);

}  // namespace pf
