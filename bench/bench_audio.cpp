// The mixer's cost for one output buffer: 1024 frames of 44.1 kHz stereo
// (23.2 ms of sound), with 0, 1 and 3 channels playing, against the floor of
// one plain copy of a buffer; and decoding ballshoot's music at load, with
// one decoder and with several over stretches of it. See bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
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

// The game's own generated music, as the build wrote it.
const std::vector<std::uint8_t>& MusicFile() {
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string path = std::string(BALLSHOOT_PROGRAM_DIR) + "/bgm.ogg";
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> read{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
        if (read.empty()) {
            std::fprintf(stderr, "bench_audio: cannot read %s\n", path.c_str());
            std::exit(1);
        }
        return read;
    }();
    return bytes;
}

// Arg: the decoders asked for, 0 for DecodeOgg's own choice (what loading does).
void BM_DecodeMusic(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = MusicFile();
    int used = 0;
    for (auto _ : state) {
        std::string cause;
        auto pcm = pf::DecodeOgg(bytes.data(), bytes.size(), cause,
                                 static_cast<int>(state.range(0)), &used);
        if (!pcm) {
            state.SkipWithError(cause.c_str());
            break;
        }
        benchmark::DoNotOptimize(pcm->samples.data());
    }
    state.counters["decoders"] = used;
}

}  // namespace

BENCHMARK(BM_DecodeMusic)
    ->Name("music/decode/decoders")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix)
    ->Name("mixer/buffer/channels_playing")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Floor)->Name("mixer/buffer/floor_copy")->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
