// The music rule and the game's sounds on the scripted system's mixer.
#include <gtest/gtest.h>

#include "ballshoot/globals.h"
#include "ballshoot/tball.h"
#include "platform/audio.h"
#include "platform/keys.h"
#include "tests/support/ballshoot_run.h"

namespace {

using pf::vk::kEscape;
using pf::vk::kLeft;
using pf::vk::kRight;
using testing_support::BallshootGame;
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

// The music rule in a frame, read at the frame's Escape query right after it.
TEST(Music, AFrameRestartsTheMusicOnlyOnceItEnded) {
    BallshootGame game;
    const auto position = [] { return ballshoot::bgmChannel->voice.position; };
    std::vector<std::size_t> atRule;
    game.onQuery = [&](int, int key) {
        if (key == kEscape) atRule.push_back(position());
    };
    game.System().Advance(50);  // half of the 0.1 s tune
    const std::size_t played = position();
    ASSERT_GT(played, 0u);
    ASSERT_TRUE(pf::ChannelPlaying(ballshoot::bgmChannel));
    ASSERT_TRUE(game.Frame());
    game.System().Advance(200);
    ASSERT_FALSE(pf::ChannelPlaying(ballshoot::bgmChannel));
    ASSERT_TRUE(game.Frame());
    ASSERT_EQ(atRule.size(), 2u);
    EXPECT_EQ(atRule[0], played) << "playing: left alone";
    EXPECT_EQ(atRule[1], 0u) << "ended: started again from its beginning";
    EXPECT_TRUE(pf::ChannelPlaying(ballshoot::bgmChannel));
}

// The wait screen between two stages keeps the music going by the same rule.
TEST(Music, TheWaitScreenRestartsTheMusicOnceItEnded) {
    BallshootGame game;
    ballshoot::curBall->KBall();
    std::vector<bool> playing;  // at each wait-screen present
    game.System().onPresent = [&](int) {
        if (ballshoot::curBall != nullptr) return;
        playing.push_back(pf::ChannelPlaying(ballshoot::bgmChannel));
        if (playing.size() == 3) game.Press(kRight);
        game.System().Advance(200);  // the tune ends before the next pass
    };
    ASSERT_TRUE(game.Frame());
    EXPECT_EQ(playing, (std::vector<bool>{true, true, true}));
}

}  // namespace
