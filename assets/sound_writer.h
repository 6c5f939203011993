// Encoding sounds to Ogg Vorbis bytes, for the asset generator and for the
// fixtures that tests make.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/picture_writer.h"

namespace assets {

// Encodes interleaved 16-bit samples (`channels` per frame, `rate` frames a
// second) as Ogg Vorbis at VBR `quality` (-0.1 to 1.0). Deterministic: the same
// samples give the same bytes. Throws std::runtime_error on failure.
Bytes EncodeOgg(const std::vector<std::int16_t>& samples, int channels, int rate,
                float quality = 0.4f);

}  // namespace assets
