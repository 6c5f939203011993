// The mixer's cost for one output buffer: 1024 frames of 44.1 kHz stereo
// (23.2 ms of sound), with 0, 1 and 3 channels playing, against the floor of
// one plain copy of a buffer. See bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/mixer.h"

namespace {

constexpr std::size_t kBufferSamples = 1024 * 2;

// Ten seconds of stereo noise, different for each seed.
std::vector<std::int16_t> Noise(std::uint32_t seed) {
    std::vector<std::int16_t> samples(441000 * 2);
    for (std::int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(seed >> 17);
    }
    return samples;
}

void BM_Mix(benchmark::State& state) {
    const int playing = static_cast<int>(state.range(0));
    std::vector<std::vector<std::int16_t>> sounds;
    std::vector<pf::Voice> voices(3);
    pf::Mixer mixer;
    for (int i = 0; i < 3; ++i) {
        sounds.push_back(Noise(static_cast<std::uint32_t>(i + 1)));
        mixer.Attach(voices[i]);  // the game's three channels, idle or not
        if (i < playing) pf::Mixer::Start(voices[i], sounds[i].data(), sounds[i].size());
    }
    std::vector<std::int16_t> out(kBufferSamples);
    for (auto _ : state) {
        mixer.Mix(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        for (int i = 0; i < playing; ++i) {
            if (!voices[i].playing) pf::Mixer::Start(voices[i], sounds[i].data(), sounds[i].size());
        }
    }
}

void BM_Floor(benchmark::State& state) {
    const std::vector<std::int16_t> from = Noise(9);
    std::vector<std::int16_t> out(kBufferSamples);
    std::size_t at = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), from.data() + at, kBufferSamples * sizeof(std::int16_t));
        at = (at + kBufferSamples) % (from.size() - kBufferSamples);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Mix)
    ->Name("mixer/buffer/channels_playing")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Floor)->Name("mixer/buffer/floor_copy")->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
