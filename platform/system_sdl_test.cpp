// The real system: timers stopped under way, key translation (SDL keycodes from events, X keysyms
// from the keymap read at an input reset, both to virtual-key codes), and the sound output through
// SDL's file-writing and missing drivers.
#include "platform/system_sdl.h"

#include <SDL_keycode.h>
#include <X11/keysym.h>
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
#include "platform/keys.h"
#include "platform/platform.h"
#include "tests/support/scratch.h"
#include "tests/support/sounds.h"

namespace {

namespace vk = pf::vk;

TEST(SdlKeys, KeycodesGiveVirtualKeysWithTheKeypadByNumLock) {
    struct Case {
        int sym;
        int off, on;  // with NumLock off, on
    } cases[] = {
        {SDLK_ESCAPE, vk::kEscape, vk::kEscape},
        {SDLK_LEFT, vk::kLeft, vk::kLeft},
        {SDLK_RIGHT, vk::kRight, vk::kRight},
        {SDLK_a, vk::kA, vk::kA},
        {SDLK_z, vk::kA + 25, vk::kA + 25},
        {SDLK_0, vk::k0, vk::k0},
        {SDLK_9, vk::k0 + 9, vk::k0 + 9},
        {SDLK_F1, vk::kF1, vk::kF1},
        {SDLK_F12, vk::kF1 + 11, vk::kF1 + 11},
        {SDLK_KP_0, vk::kInsert, vk::kNumpad0},
        {SDLK_KP_1, vk::kEnd, vk::kNumpad0 + 1},
        {SDLK_KP_2, vk::kDown, vk::kNumpad0 + 2},
        {SDLK_KP_3, vk::kPageDown, vk::kNumpad0 + 3},
        {SDLK_KP_4, vk::kLeft, vk::kNumpad0 + 4},
        {SDLK_KP_5, vk::kClear, vk::kNumpad0 + 5},
        {SDLK_KP_6, vk::kRight, vk::kNumpad0 + 6},
        {SDLK_KP_7, vk::kHome, vk::kNumpad0 + 7},
        {SDLK_KP_8, vk::kUp, vk::kNumpad0 + 8},
        {SDLK_KP_9, vk::kPageUp, vk::kNumpad0 + 9},
        {SDLK_KP_PERIOD, vk::kDelete, vk::kDecimal},
        {SDLK_KP_ENTER, vk::kReturn, vk::kReturn},
        {SDLK_KP_MULTIPLY, vk::kMultiply, vk::kMultiply},
        {SDLK_KP_PLUS, vk::kAdd, vk::kAdd},
        {SDLK_KP_MINUS, vk::kSubtract, vk::kSubtract},
        {SDLK_KP_DIVIDE, vk::kDivide, vk::kDivide},
        {SDLK_RALT, vk::kAlt, vk::kAlt},
        {SDLK_RSHIFT, vk::kShift, vk::kShift},
        {SDLK_SEMICOLON, vk::kSemicolon, vk::kSemicolon},
        {SDLK_QUOTE, vk::kQuote, vk::kQuote},
        {SDLK_NUMLOCKCLEAR, 0, 0},
        {SDLK_PRINTSCREEN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pf::VirtualKeyFromSdl(c.sym, false), c.off) << "keycode " << c.sym;
        EXPECT_EQ(pf::VirtualKeyFromSdl(c.sym, true), c.on) << "keycode " << c.sym;
    }
}

// The keymap's keys must land on the same virtual keys as their events.
TEST(SdlKeys, KeysymsGiveTheKeycodesOfTheirEvents) {
    struct Case {
        unsigned long keysym;
        int sym;
    } cases[] = {
        {XK_Right, SDLK_RIGHT},
        {XK_Left, SDLK_LEFT},
        {XK_Escape, SDLK_ESCAPE},
        {XK_a, SDLK_a},
        {XK_A, SDLK_a},
        {XK_space, SDLK_SPACE},
        {XK_semicolon, SDLK_SEMICOLON},
        {XK_F12, SDLK_F12},
        {XK_Prior, SDLK_PAGEUP},
        {XK_KP_Left, SDLK_KP_4},
        {XK_KP_4, SDLK_KP_4},
        {XK_KP_Begin, SDLK_KP_5},
        {XK_KP_Delete, SDLK_KP_PERIOD},
        {XK_KP_Insert, SDLK_KP_0},
        {XK_ISO_Level3_Shift, SDLK_RALT},
        {XK_Num_Lock, 0},
        {XK_adiaeresis, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::SdlKeycodeFromKeysym(c.keysym), c.sym) << c.keysym;
}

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

// Timers stopped the moment their first tick is seen, while the tick's
// callback often still runs on SDL's timer thread: it must not reach the
// stopped timer's state (the sanitizer build reports that), and no tick of a
// stopped timer arrives afterwards.
TEST(SdlSystemTimer, StoppingWhileATickIsUnderWay) {
    // SDL's dummy video driver (chosen through the environment, which outranks
    // the system's own X11 hint) brings the real system up without a display.
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    pf::SdlSystem system;
    std::string error;
    ASSERT_TRUE(system.Init(error)) << error;
    pf::SysEvent event;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(system.StartTimer(0, 1, static_cast<std::uint32_t>(i)));
        bool ticked = false;
        while (!ticked) {
            while (!ticked && system.Poll(event)) {
                ticked = event.kind == pf::SysEvent::Kind::TimerTick;
            }
        }
        system.StopTimer(0);
        while (system.Poll(event)) {
        }
    }
    system.Sleep(20);
    int ticks = 0;
    while (system.Poll(event)) ticks += event.kind == pf::SysEvent::Kind::TimerTick;
    EXPECT_EQ(ticks, 0);
}

}  // namespace
