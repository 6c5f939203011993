// The sounds of ballshoot, synthesised from code: 16-bit samples at
// synth::kRate frames a second, deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace ballshoot_sound {

std::vector<std::int16_t> Shot();   // mono: a short bright zap, about 0.22 s
std::vector<std::int16_t> Burst();  // mono: a noise burst over a low thump, about 0.7 s
std::vector<std::int16_t> Tune();   // stereo, interleaved: the music, a 72 s loop

}  // namespace ballshoot_sound
