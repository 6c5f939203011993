// The real system's sound output, through SDL's file-writing and missing drivers.
#include "platform/system_sdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "tests/support/headless.h"
#include "tests/support/sounds.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(SdlAudio, TheDeviceGetsWhatTheMixerPlays) {
    testing_support::TempDir dir;
    const std::string sink = dir.Path("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", sink);
    const std::string path = dir.Path("noise.ogg");
    assets::WriteFile(path, assets::EncodeOgg(testing_support::Noise(8820, 2), 2, 44100));
    std::vector<std::int16_t> expected;
    {
        pf::SdlSystem system;  // sound needs no display: no Init
        pf::Platform platform(system);
        pf::SoundRef sound = pf::LoadSound(path);
        ASSERT_TRUE(sound) << pf::LastError();
        pf::ChannelRef channel = pf::AllocChannel();
        pf::PlaySound(sound, channel);
        EXPECT_TRUE(pf::ChannelPlaying(channel));
        // A fifth of a second of sound: the deadline is only for a hung output.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (pf::ChannelPlaying(channel) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(pf::ChannelPlaying(channel));
        expected = sound->pcm.samples;
        pf::StopSoundOutput();
    }
    ASSERT_FALSE(expected.empty());
    const std::vector<std::int16_t> written = ReadSamples(sink);
    // One voice alone is mixed unchanged, so the sound is in the file sample for sample.
    EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()),
              written.end())
        << written.size() << " samples written";
}

TEST(SdlAudio, NoSuchDriverGivesTheSilentOutput) {
    testing_support::TempDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    pf::SdlSystem system;
    pf::Platform platform(system);
    testing_support::ExpectSilentOutput(dir.root);
}

}  // namespace
