/*
 * Sums a doubly linked list of voices, headed by first_, into 16-bit output. Attach puts a voice
 * at the front, Detach unlinks it and stops it, and Start only rewinds a voice onto new samples,
 * so a voice is heard only once it is both attached and started. Mix adds each playing voice into
 * 32-bit sums kChunk samples at a time and saturates each sum once.
 */
#include "platform/mixer.h"

#include <algorithm>

namespace pf {

namespace {
// Voices are summed into 32-bit sums this many samples at a time (on the stack).
constexpr std::size_t kChunk = 512;
}  // namespace

void Mixer::Attach(Voice& voice) {
    voice.prev = nullptr;
    voice.next = first_;
    if (first_ != nullptr) first_->prev = &voice;
    first_ = &voice;
}

void Mixer::Detach(Voice& voice) {
    if (voice.prev != nullptr) voice.prev->next = voice.next;
    if (voice.next != nullptr) voice.next->prev = voice.prev;
    if (first_ == &voice) first_ = voice.next;
    voice.prev = voice.next = nullptr;
    voice.playing = false;
}

void Mixer::Start(Voice& voice, const std::int16_t* samples, std::size_t length) {
    voice.samples = samples;
    voice.length = length;
    voice.position = 0;
    voice.playing = true;
}

void Mixer::Mix(std::int16_t* out, std::size_t count) {
    std::int32_t sum[kChunk];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kChunk, count - done);
        std::fill(sum, sum + n, 0);
        for (Voice* voice = first_; voice != nullptr; voice = voice->next) {
            if (!voice->playing) continue;
            // Stops at the voice's end: at position 600 of 1000 with n = 512, take is 400, and
            // this voice adds nothing to the last 112 sums.
            const std::size_t take = std::min(n, voice->length - voice->position);
            const std::int16_t* from = voice->samples + voice->position;
            for (std::size_t i = 0; i < take; ++i) sum[i] += from[i];
            voice->position += take;
            if (voice->position >= voice->length) voice->playing = false;
        }
        for (std::size_t i = 0; i < n; ++i)
            out[done + i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
        done += n;
    }
}

}  // namespace pf
