// The software mixer: sums what every channel plays into one output buffer.
//
// Portable; the system's output calls Mix() off the game thread, inside the
// output's lock. Mix() never allocates, decodes, logs or waits. The game
// thread changes voices only inside the same lock, and only by a few
// assignments (Attach, Detach, Start).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pf {

// What one channel plays: a run of samples in the output's format, which the
// owner keeps alive while the voice may read it.
struct Voice {
    const std::int16_t* samples = nullptr;  // interleaved, output channels to a frame
    std::size_t length = 0;                 // samples, a whole number of frames
    std::size_t position = 0;               // next sample to mix
    bool playing = false;                   // until the last sample has been mixed
    Voice* prev = nullptr;                  // the mixer's list
    Voice* next = nullptr;
};

class Mixer {
  public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Adds `voice` to the mix (idle until started), or takes it out.
    void Attach(Voice& voice);
    void Detach(Voice& voice);
    // Plays `length` samples from `samples` on `voice` from the start, in place
    // of what it played.
    static void Start(Voice& voice, const std::int16_t* samples, std::size_t length);

    // Fills `count` samples (whole frames) at `out`: the sum of every playing
    // voice, saturated to 16 bits, silence where none plays. A voice whose
    // last sample is mixed stops playing.
    void Mix(std::int16_t* out, std::size_t count);

  private:
    Voice* first_ = nullptr;
};

}  // namespace pf
