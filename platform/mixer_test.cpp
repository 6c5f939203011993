/*
 * Drives the mixer through Mixed and checks the output samples and each voice's playing flag:
 * saturation of the summed levels, a voice running out mid-buffer and exactly at a buffer's end,
 * restarting, and detaching a voice from the front, middle or back of the mixer's list.
 */
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::int16_t> Mixed(pf::Mixer& mixer, std::size_t count) {
    std::vector<std::int16_t> out(count, 777);  // anything not written shows
    mixer.Mix(out.data(), out.size());
    return out;
}

// Worked: 30000 + 30000 − 30000 gives 30000 when saturated only at the end; clipping the first two
// to 32767 on the way would give 2767.
TEST(Mixer, SumsVoicesWithSaturation) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> levels;  // one constant voice each
        std::int16_t mixed;
    } cases[] = {
        {"one voice", {1234}, 1234},
        {"two within range", {20000, -5000}, 15000},
        {"two over the top", {30000, 30000}, 32767},
        {"two under the bottom", {-30000, -30000}, -32768},
        {"extremes cancel", {32767, -32768}, -1},
        // Saturated once, after the whole sum: not clipped on the way. Both
        // orders, so that one of them overflows half-way whichever way they are summed.
        {"three, clipped only at the end", {30000, 30000, -30000}, 30000},
        {"three the other way round", {-30000, 30000, 30000}, 30000},
        {"three under the bottom on the way", {30000, -30000, -30000}, -30000},
        {"three under the bottom, other way round", {-30000, -30000, 30000}, -30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Mixer mixer;
        std::vector<std::vector<std::int16_t>> sounds;
        // Sized before any Attach: the mixer keeps pointers to these voices, and growing the
        // vector would move them.
        std::vector<pf::Voice> voices(c.levels.size());
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            sounds.emplace_back(2000, c.levels[i]);
            mixer.Attach(voices[i]);
            pf::Mixer::Start(voices[i], sounds[i].data(), sounds[i].size());
        }
        // Longer than one of the mixer's inner chunks, and not a multiple of it.
        for (std::int16_t s : Mixed(mixer, 1500)) ASSERT_EQ(s, c.mixed);
    }
}

TEST(Mixer, VoicePlaysToItsEndThenSilenceAndIdle) {
    pf::Mixer mixer;
    std::vector<std::int16_t> sound(1000);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(i + 1);
    pf::Voice idle, voice;
    // idle is attached but never started, so it adds nothing and its playing flag stays false.
    mixer.Attach(idle);
    mixer.Attach(voice);
    EXPECT_EQ(Mixed(mixer, 64), std::vector<std::int16_t>(64, 0));  // nothing playing: silence

    pf::Mixer::Start(voice, sound.data(), sound.size());
    // 600 samples cross the mixer's 512-sample chunk, so the voice's position carries over between
    // chunks.
    std::vector<std::int16_t> first = Mixed(mixer, 600);
    EXPECT_EQ(first, std::vector<std::int16_t>(sound.begin(), sound.begin() + 600));
    EXPECT_TRUE(voice.playing);
    std::vector<std::int16_t> second = Mixed(mixer, 600);  // the last 400, then silence
    EXPECT_FALSE(voice.playing);
    EXPECT_EQ(std::vector<std::int16_t>(second.begin(), second.begin() + 400),
              std::vector<std::int16_t>(sound.begin() + 600, sound.end()));
    EXPECT_EQ(std::vector<std::int16_t>(second.begin() + 400, second.end()),
              std::vector<std::int16_t>(200, 0));

    // Ending exactly at a buffer's end also ends the voice there.
    pf::Mixer::Start(voice, sound.data(), sound.size());
    // These 1000 samples are mixed as 512 then 488, leaving the position equal to the length.
    Mixed(mixer, 1000);
    EXPECT_FALSE(voice.playing);
    EXPECT_FALSE(idle.playing);
}

TEST(Mixer, StartingAgainRestartsFromTheBeginning) {
    pf::Mixer mixer;
    std::vector<std::int16_t> sound(300);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(i + 1);
    pf::Voice voice;
    mixer.Attach(voice);
    pf::Mixer::Start(voice, sound.data(), sound.size());
    Mixed(mixer, 200);
    // Starting again at position 200 sets the position back to 0, so the next 300 samples are the
    // whole sound.
    pf::Mixer::Start(voice, sound.data(), sound.size());
    EXPECT_EQ(Mixed(mixer, 300), sound);
}

TEST(Mixer, DetachedVoicesAreNotMixedWhicheverTheirPlace) {
    std::vector<std::int16_t> one(100, 1), two(100, 10), four(100, 100);
    // Attach puts each voice at the front, so voices[2] heads the list and voices[0] ends it: gone
    // = 0, 1, 2 detaches the tail, the middle and the head.
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        pf::Mixer mixer;
        pf::Voice voices[3];
        const std::vector<std::int16_t>* sounds[] = {&one, &two, &four};
        for (int i = 0; i < 3; ++i) {
            mixer.Attach(voices[i]);
            pf::Mixer::Start(voices[i], sounds[i]->data(), sounds[i]->size());
        }
        mixer.Detach(voices[gone]);
        // The three levels sum to 111; for gone = 1 that leaves 1 + 100 = 101.
        const int expected = 111 - (*sounds[gone])[0];
        for (std::int16_t s : Mixed(mixer, 50)) ASSERT_EQ(s, expected);
        EXPECT_FALSE(voices[gone].playing);
    }
}

}  // namespace
