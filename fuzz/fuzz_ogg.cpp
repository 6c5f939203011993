// libFuzzer target: Ogg Vorbis decoding of arbitrary bytes, then conversion
// to a usual output format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string cause;
    std::optional<pf::Pcm> pcm = pf::DecodeOgg(data, size, cause);
    // A rejected input is acceptable only when it comes with a cause; an empty cause traps just as
    // for a success.
    if (!pcm) {
        if (cause.empty()) __builtin_trap();
        return 0;
    }
    if (pcm->channels < 1 || pcm->channels > pf::kMaxSoundChannels || pcm->rate <= 0 ||
        pcm->samples.size() % pcm->channels != 0 || pcm->samples.size() > pf::kMaxSoundSamples) {
        __builtin_trap();
    }
    // Frames and rate are saved first because ConvertPcm rewrites *pcm in place. For example, 1000
    // frames at 22050 Hz must become 1000 * 44100 / 22050 = 2000 frames, with the product taken in
    // 64 bits so it cannot overflow.
    const std::size_t frames = pcm->Frames();
    const int rate = pcm->rate;
    if (pf::ConvertPcm(*pcm, 44100, 2, cause)) {
        if (pcm->channels != 2 || pcm->rate != 44100 ||
            pcm->Frames() != static_cast<std::size_t>(std::uint64_t{frames} * 44100 / rate)) {
            __builtin_trap();
        }
    } else if (cause.empty()) {
        __builtin_trap();
    }
    return 0;
}
