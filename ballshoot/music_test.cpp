// The music rule and the game's sounds on the scripted system's mixer.
#include <gtest/gtest.h>

#include "ballshoot/globals.h"
#include "platform/audio.h"
#include "platform/keys.h"
#include "tests/support/ballshoot_run.h"

namespace {

using pf::vk::kEscape;
using pf::vk::kLeft;
using pf::vk::kRight;
using testing_support::BallshootRun;

// The music's state where each pass asks its first key: on the title screen
// (Left) and in a game frame (Escape, right after the music rule).
struct MusicWatch {
    std::vector<bool> title, game;
    void Watch(BallshootRun& run) {
        run.onQuery = [this](int, int key) {
            if (key == kLeft && game.empty())
                title.push_back(pf::ChannelPlaying(ballshoot::bgmChannel));
            if (key == kEscape) game.push_back(pf::ChannelPlaying(ballshoot::bgmChannel));
        };
    }
};

TEST(Music, PlaysOnceOnTheTitleAndRestartsInEveryFrameOnceEnded) {
    BallshootRun run;
    MusicWatch watch;
    watch.Watch(run);
    // The 0.1 s tune ends within the title's first passes; Right after 20 passes,
    // then 40 game frames, far beyond the tune's length, before Escape.
    run.PressAt(2 * 20 + 1, kRight);
    run.system.onPresent = [&](int) {
        if (watch.game.size() == 40) run.system.PressKey(kEscape);
    };
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(watch.title.size(), 21u);
    EXPECT_TRUE(watch.title.front()) << "started by the start-up";
    EXPECT_FALSE(watch.title.back()) << "ended, and the title does not restart it";
    ASSERT_EQ(watch.game.size(), 41u);
    for (std::size_t i = 0; i < watch.game.size(); ++i)
        EXPECT_TRUE(watch.game[i]) << "frame " << i << ": restarted by the music rule";
}

TEST(Music, WithoutSoundOutputTheGameRunsOnSilently) {
    BallshootRun run;
    run.system.failAudio = true;
    MusicWatch watch;
    watch.Watch(run);
    run.PressAt(1, kRight);
    run.system.onPresent = [&](int) {
        if (watch.game.size() == 10) run.system.PressKey(kEscape);
        run.system.PressKey(kLeft);  // and fire: shots and their sound change nothing
        run.system.PressKey(kRight);
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.Run(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(watch.game.size(), 11u);
    for (bool playing : watch.game) EXPECT_FALSE(playing);
    EXPECT_EQ(run.system.presents.size(), 2u + 10u);
}

}  // namespace
