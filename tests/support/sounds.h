// Sound fixtures: generated tones as samples and as Ogg Vorbis files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/sound_writer.h"
#include "platform/audio.h"
#include "platform/error.h"

namespace testing_support {

// `frames` frames of a sine at `hz` in every channel, channel c scaled by 1 / (c + 1).
inline std::vector<std::int16_t> Tone(int frames, int channels, int rate, double hz = 440.0,
                                      double amplitude = 12000.0) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] =
                static_cast<std::int16_t>(std::lround(v / (c + 1)));
    }
    return samples;
}

// `frames` frames of white noise (deterministic), which Vorbis cannot pack small.
inline std::vector<std::int16_t> Noise(int frames, int channels, int amplitude = 8000) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
    std::uint32_t state = 12345;
    for (std::int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<int>(state >> 16) % (2 * amplitude + 1) -
                                      amplitude);
    }
    return samples;
}

inline assets::Bytes ToneOgg(int frames, int channels, int rate, double hz = 440.0) {
    return assets::EncodeOgg(Tone(frames, channels, rate, hz), channels, rate);
}

// On the current platform, whose output cannot open: a sound written to
// `folder` loads in the default format, playing it does nothing, no channel
// plays, and one line on stderr says why. Returns the channel.
inline pf::ChannelRef ExpectSilentOutput(const std::string& folder) {
    const std::string path = folder + "/tone.ogg";
    assets::WriteFile(path, ToneOgg(2205, 1, 22050));
    testing::internal::CaptureStderr();
    pf::SoundRef sound = pf::LoadSound(path);
    pf::ChannelRef channel = pf::AllocChannel();
    pf::PlaySound(sound, channel);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sound) << pf::LastError();
    EXPECT_TRUE(channel);
    if (sound) {
        EXPECT_EQ(sound->pcm.rate, pf::kDefaultAudioFormat.rate);
        EXPECT_EQ(sound->pcm.channels, pf::kDefaultAudioFormat.channels);
        EXPECT_EQ(sound->pcm.Frames(), 4410u);
    }
    EXPECT_FALSE(pf::ChannelPlaying(channel));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no sound output"), std::string::npos) << err;
    return channel;
}

}  // namespace testing_support
