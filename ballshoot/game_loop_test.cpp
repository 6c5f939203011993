// The frame road, its key rules, the movement tick and the stage change, on
// the game after start-up.
#include "ballshoot/game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ballshoot/globals.h"
#include "ballshoot/tball.h"
#include "ballshoot/tschuss.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/ballshoot_run.h"
#include "tests/support/glyphs.h"
#include "tests/support/pixels.h"

namespace {

using pf::vk::kEscape;
using pf::vk::kLeft;
using pf::vk::kRight;
using testing_support::BallshootColours;
using testing_support::BallshootGame;
using testing_support::Near;

// One key event: a press when `down`, otherwise a release.
struct Key {
    int key;
    bool down;
};
constexpr Key LeftDown{kLeft, true}, LeftUp{kLeft, false}, RightDown{kRight, true},
    RightUp{kRight, false};

// Applies the events in order through the harness, so a press followed by a release of one key
// leaves a hit pending with the key up.
void Send(BallshootGame& game, const std::vector<Key>& keys) {
    for (const Key& k : keys) k.down ? game.Press(k.key) : game.Release(k.key);
}

// Zero until the shot list exists, so counts before the first shot work.
int ShotCount() {
    return ballshoot::TSchuss::list ? ballshoot::TSchuss::list->Count() : 0;
}

// Keys sent before each frame, and the shots that frame must fire.
TEST(FireRule, ShotsFollowTheQueriesThatAreMade) {
    // One key list and one expected shot count for each frame; the two vectors run in step.
    struct Case {
        const char* what;
        std::vector<std::vector<Key>> frames;
        std::vector<int> shots;
    } cases[] = {
        {"Right tapped while Left is up, Left pressed later",
         {{RightDown, RightUp}, {}, {LeftDown}, {}},
         {0, 0, 1, 0}},
        {"Right held from a press while Left was up, then Left pressed and held",
         {{RightDown}, {LeftDown}, {}, {}, {}},
         {0, 1, 1, 0, 0}},
        {"Left held with no Right press counted, then Right pressed once",
         {{LeftDown}, {RightDown}, {}, {}},
         {0, 1, 0, 0}},
        {"Right held, Left tapped between two frames",
         {{RightDown}, {LeftDown, LeftUp}, {}},
         {0, 1, 0}},
        {"both pressed at once: one shot a frame", {{LeftDown, RightDown}, {}, {}}, {1, 1, 0}},
        {"Left tapped alone fires nothing", {{LeftDown, LeftUp}, {}}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh game per case, so no pending hit carries over from the last case.
        BallshootGame game;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            Send(game, c.frames[f]);
            // Counted before the frame, since shots from earlier frames can still be in the list.
            int before = ShotCount();
            ASSERT_TRUE(game.Frame());
            EXPECT_EQ(ShotCount() - before, c.shots[f]) << c.what << ", frame " << f;
        }
    }
}

// In the first case, queries 0 to 2 are Left held (no), Left hit (yes), Right held; Right goes
// down before query 1, so it is held at query 2 and the rule fires.
TEST(FireRule, AKeyChangingBetweenQueriesCountsWhereItIsAsked) {
    struct Case {
        const char* what;
        std::vector<Key> before;  // pending when the rule starts
        int atQuery;              // the rule's query before which `change` is sent
        std::vector<Key> change;
        bool fires;
        std::vector<int> asked;
    } cases[] = {
        {"Left hit, Right pressed just before it is asked held",
         {LeftDown, LeftUp},
         1,
         {RightDown},
         true,
         {kLeft, kLeft, kRight}},
        // Left's press counts as a hit, but Right is not held and its own hit is not asked.
        {"Right hit counted, Left goes down after it was asked held",
         {RightDown, RightUp},
         1,
         {LeftDown},
         false,
         {kLeft, kLeft, kRight}},
        {"Left held at the first query, Right pressed before its hits are asked",
         {LeftDown},
         1,
         {RightDown},
         true,
         {kLeft, kRight}},
    };
    for (const Case& c : cases) {
        BallshootGame game;
        Send(game, c.before);
        // Sends the case's change just before the query whose index, counting from 0, equals
        // `atQuery`.
        game.onQuery = [&](int n, int) {
            if (n == c.atQuery) Send(game, c.change);
        };
        ballshoot::FireRule();
        EXPECT_EQ(ShotCount(), c.fires ? 1 : 0) << c.what;
        // The exact queries show that an unneeded query, such as Right's hit when Left is up, is
        // never made.
        EXPECT_EQ(game.queries, c.asked) << c.what;
    }
}

// With playerX 320 the shot starts at 320 + 24 = 344, and the shot picture's height and width go
// in as lang 16 and breit 4.
TEST(FireRule, ShotStartsAtThePlayersMiddleAndIsSeenTenPixelsUpInItsFrame) {
    BallshootGame game;
    ballshoot::playerX = 320.0f;
    Send(game, {LeftDown, RightDown});
    ASSERT_TRUE(game.Frame());
    ASSERT_NE(ballshoot::curShot, nullptr);
    EXPECT_EQ(ballshoot::curShot->x, 344.0f);
    EXPECT_EQ(ballshoot::curShot->lang, 16.0f);
    EXPECT_EQ(ballshoot::curShot->breit, 4.0f);
    EXPECT_EQ(ballshoot::curShot->y, 326.0f) << "updated once in the frame it was fired";
    const pf::Surface& shown = game.Shown();
    // These pixels bound the drawn shot to columns 344 to 347, starting at row 326.
    EXPECT_EQ(shown.At(344, 326), BallshootColours::kShot);
    EXPECT_EQ(shown.At(347, 335), BallshootColours::kShot);
    EXPECT_NE(shown.At(344, 325), BallshootColours::kShot);
    EXPECT_NE(shown.At(348, 330), BallshootColours::kShot);
}

// Each shot starts the shot sound again from its beginning, even while the
// last one still plays.
TEST(FireRule, EveryShotRestartsTheShotSound) {
    BallshootGame game;
    // The shot channel's playback position shows whether the sound was started again.
    const auto position = [] { return ballshoot::shChannel->voice.position; };
    Send(game, {LeftDown, RightDown, RightUp});
    ASSERT_TRUE(game.Frame());
    ASSERT_EQ(ShotCount(), 1);
    game.System().Advance(70);  // most of the 0.1 s sound: three buffers mixed
    const std::size_t playing = position();
    // Checks that the sound is still playing, so the drop in position can only come from a
    // restart.
    ASSERT_GE(playing, 3u * 2048u);
    ASSERT_TRUE(pf::ChannelPlaying(ballshoot::shChannel));
    Send(game, {RightDown, RightUp});
    ASSERT_TRUE(game.Frame());
    ASSERT_EQ(ShotCount(), 2);
    EXPECT_LT(position(), playing) << "started again for the second shot";
}

// Each case starts dir at a value other than the expected one, so a missing write shows.
TEST(DirectionRule, FourTestsEachAskingAgain) {
    struct Case {
        const char* what;
        std::vector<Key> held;
        int atQuery;  // -1: keys do not change
        std::vector<Key> change;
        int dirBefore, dirAfter;
    } cases[] = {
        {"Left", {LeftDown}, -1, {}, 0, -1},
        {"Right", {RightDown}, -1, {}, 0, 1},
        {"both", {LeftDown, RightDown}, -1, {}, 1, 0},
        {"neither", {}, -1, {}, -1, 0},
        // Test 1 matches on Left; Right then replaces Left, so test 2 matches too: the later wins.
        {"two tests match", {LeftDown}, 2, {LeftUp, RightDown}, 0, 1},
        // Right held at test 1; Left joins and Right leaves before test 2 asks Left: nothing
        // matches.
        {"no test matches", {RightDown}, 2, {LeftDown, RightUp}, 1, 1},
    };
    for (const Case& c : cases) {
        BallshootGame game;
        Send(game, c.held);
        // In "two tests match", queries 0 and 1 set dir to -1; the change before query 2 makes
        // test 2 see Right only, so dir ends at 1.
        game.onQuery = [&](int n, int) {
            if (n == c.atQuery) Send(game, c.change);
        };
        ballshoot::dir = c.dirBefore;
        ballshoot::DirectionRule();
        EXPECT_EQ(ballshoot::dir, c.dirAfter) << c.what;
    }
}

// From lastTick -16 to now 50 the unsigned difference wraps to 66, so it ticks. From 5 to
// 0x80000005 it is 0x80000000, which is negative when signed, so it does not.
TEST(MovementTick, NeedsMoreThan60MsAsAWrappingDifference) {
    struct Case {
        const char* what;
        std::int32_t lastTick;
        std::uint32_t now;
        bool ticks;
    } cases[] = {
        {"60 ms is not enough", 1000, 1060, false},
        {"61 ms is", 1000, 1061, true},
        {"across the clock's wrap", -16, 50, true},
        {"a clock behind the last tick", 1000, 900, false},
        {"the first tick at 61 ms", 0, 61, true},
        {"not at 60 ms", 0, 60, false},
        {"the first tick with the clock past 2^31 ms (our choice: at once)", 0, 0x80000005u, true},
        {"later ticks compare signed", 5, 0x80000005u, false},
    };
    for (const Case& c : cases) {
        BallshootGame game;
        ballshoot::lastTick = c.lastTick;
        ballshoot::dir = 1;
        ballshoot::MovementTick(c.now);
        // A tick with dir 1 moves the player 16 pixels: 320 becomes 336.
        EXPECT_EQ(ballshoot::playerX, c.ticks ? 336.0f : 320.0f) << c.what;
        EXPECT_EQ(ballshoot::lastTick, c.ticks ? static_cast<std::int32_t>(c.now) : c.lastTick)
            << c.what;
    }
}

// Cells and positions over successive ticks.
TEST(MovementTick, WalksCyclesAndClamps) {
    // In "turning left mid-cycle", frame 5 counts to 6 and 7 and only wraps to 8 after passing 15.
    // Eleven ticks move the player 320 - 176 = 144.
    struct Case {
        const char* what;
        float x;
        int frame, lo, hi;
        int dir;
        std::vector<int> frames;  // animFrame after each tick
        float xAfter;
    } cases[] = {
        {"right from standing", 320, 0, 0, 0, 1, {1, 2, 3, 4, 5, 6, 7, 0, 1}, 464},
        {"held at the right edge", 592, 5, 0, 7, 1, {6, 7, 0, 1}, 592},
        {"held at the left edge", 0, 9, 8, 15, -1, {10, 11, 12, 13, 14, 15, 8}, 0},
        {"turning left mid-cycle counts on through 8-15",
         320,
         5,
         0,
         7,
         -1,
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 8},
         144},
        {"turning right from the left walk", 320, 12, 8, 15, 1, {0, 1}, 352},
        {"standing from the start: 1 and back to 0", 320, 0, 0, 0, 0, {0, 0}, 320},
        {"standing after walking right: the cycle goes on unseen", 320, 6, 0, 7, 0, {7, 0}, 320},
        {"near the right edge: clamped, not wrapped", 584, 0, 0, 7, 1, {1, 2}, 592},
    };
    for (const Case& c : cases) {
        BallshootGame game;
        ballshoot::playerX = c.x;
        ballshoot::animFrame = c.frame;
        ballshoot::loFrame = c.lo;
        ballshoot::hiFrame = c.hi;
        ballshoot::dir = c.dir;
        std::vector<int> frames;
        std::uint32_t now = 5000;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Each step of 61 ms is just over the threshold, so each call makes one tick.
            now += 61;
            ballshoot::MovementTick(now);
            frames.push_back(ballshoot::animFrame);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(ballshoot::playerX, c.xAfter) << c.what;
    }
}

TEST(Frame, PlayerIsDrawnInItsCellAndStandingInCellZero) {
    for (int dir : {1, 0}) {
        BallshootGame game;
        ballshoot::animFrame = 5;
        ballshoot::dir = dir;
        // lastTick equal to the clock keeps the tick from changing animFrame before the draw.
        ballshoot::lastTick = static_cast<std::int32_t>(game.System().now);  // no tick this frame
        Send(game, dir == 1 ? std::vector<Key>{RightDown} : std::vector<Key>{});
        ASSERT_TRUE(game.Frame());
        // A moving player is drawn in animFrame's cell; a standing one always in cell 0.
        int cell = dir == 0 ? 0 : 5;
        EXPECT_EQ(game.Shown().At(320, 336), BallshootColours::PlayerCell(cell)) << dir;
        EXPECT_EQ(game.Shown().At(367, 399), BallshootColours::PlayerCell(cell)) << dir;
    }
}

TEST(Frame, ScoreLineShowsStageAndSignedPoints) {
    BallshootGame game;
    ballshoot::stage = 2;
    ballshoot::score = -7;
    // A negative score keeps its minus sign in the line.
    EXPECT_EQ(ballshoot::ScoreLine(), "Stage 2 - Punkte: -7");
    ASSERT_TRUE(game.Frame());
    testing_support::ExpectWhiteText(game.Shown(), "Stage 2 - Punkte: -7", 2, 2);
}

// Both arrows are pressed too, so a fire rule run after the Escape check would show as a shot and
// a later query.
TEST(Frame, EscapeEndsAfterTheBackgroundWithoutPresenting) {
    BallshootGame game;
    ASSERT_TRUE(game.Frame());
    const std::size_t presents = game.System().presents.size();
    game.Press(kEscape);
    game.Press(kLeft);
    game.Press(kRight);
    EXPECT_FALSE(game.Frame());
    EXPECT_EQ(game.System().presents.size(), presents) << "nothing presented";
    EXPECT_EQ(game.queries.back(), kEscape) << "no fire rule after it";
    EXPECT_EQ(ShotCount(), 0);
    // The back buffer holds the background, since it is drawn before Escape is checked.
    EXPECT_TRUE(Near(pf::Screen().back.At(320, 240), BallshootColours::kBackground));
}

TEST(Frame, EveryFrameWaitsForTheTimerOnce) {
    BallshootGame game;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.Frame());
    const auto& presents = game.System().presents;
    // Only the last three gaps are checked; each is one 16 ms timer wait per frame.
    for (std::size_t i = presents.size() - 3; i < presents.size(); ++i)
        EXPECT_EQ(presents[i].time - presents[i - 1].time, 16u) << i;
}

// Stage change: empty the ball list through KBall, then run a frame.
struct Cleared : BallshootGame {
    // Removing the only ball makes curBall null, so the next frame takes the stage-change branch.
    Cleared() {
        ballshoot::curBall->KBall();
        EXPECT_EQ(ballshoot::curBall, nullptr);
    }
};

TEST(StageChange, HeldArrowsWhenThePauseEnds) {
    struct Case {
        const char* what;
        std::vector<Key> held;
        bool goesOn;
    } cases[] = {
        {"Right: leaves at once", {RightDown}, true},
        {"Left: ends", {LeftDown}, false},
        {"both: Right is tested first", {LeftDown, RightDown}, true},
    };
    for (const Case& c : cases) {
        Cleared game;
        const std::size_t presents = game.System().presents.size();
        // Sent during the pause: the first wait-screen query handles them.
        game.onQuery = [&](int n, int) {
            // Query 8 is the first wait-screen query: Escape 0, Left held 1, Left hit 2, then five
            // direction queries 3 to 7, since `&&` skips some tests.
            if (n == 8) Send(game, c.held);
        };
        EXPECT_EQ(game.Frame(), c.goesOn) << c.what;
        EXPECT_EQ(game.System().sleeps.front(), 500u) << c.what;
        EXPECT_EQ(ballshoot::stage, 2) << c.what;
        if (c.goesOn) {
            // Leaving at once presents no wait screen, only the frame's own present; ending
            // presents nothing.
            EXPECT_EQ(game.System().presents.size(), presents + 1) << "only the frame's own";
        } else {
            EXPECT_EQ(game.System().presents.size(), presents) << c.what;
        }
    }
}

TEST(StageChange, NewBallStrongerGravityAndTheFramePictureOnBlack) {
    Cleared game;
    ballshoot::playerX = 128.0f;
    ballshoot::score = 7;
    int waitScreens = 0;
    // Right is pressed after the second wait-screen picture, so exactly two wait screens are
    // shown.
    game.System().onPresent = [&](int) {
        if (ballshoot::curBall == nullptr && ++waitScreens == 2) game.Press(kRight);
    };
    const std::uint32_t waitsBefore = ballshoot::timer->lastWait;
    std::uint32_t waitsOnWaitScreen = 0;
    game.onQuery = [&](int n, int) {
        // Records the timer's last wait during every wait-screen query to show the wait screen
        // never waits for the timer.
        if (n > 8) waitsOnWaitScreen = ballshoot::timer->lastWait;
    };
    ASSERT_TRUE(game.Frame());
    EXPECT_EQ(waitScreens, 2);
    EXPECT_EQ(waitsOnWaitScreen, waitsBefore) << "the wait screen does not wait for the timer";
    // The two wait-screen pictures: the background, no text.
    const auto& presents = game.System().presents;
    ASSERT_GE(presents.size(), 3u);
    // The last present is the frame's own; the two before it are the wait screens.
    for (std::size_t i = presents.size() - 3; i < presents.size() - 1; ++i) {
        EXPECT_TRUE(Near(presents[i].picture.At(10, 8), BallshootColours::kBackground));
        EXPECT_TRUE(Near(presents[i].picture.At(320, 240), BallshootColours::kBackground));
    }
    ASSERT_NE(ballshoot::curBall, nullptr);
    EXPECT_EQ(ballshoot::curBall->x, 128.0f);
    EXPECT_EQ(ballshoot::curBall->y, 1.0f) << "no ball pass in the stage-change frame";
    EXPECT_EQ(ballshoot::curBall->nrg, 0.5f);
    EXPECT_EQ(ballshoot::curBall->rad, 48.0f);
    EXPECT_EQ(ballshoot::curBall->drx, 3.0f);
    EXPECT_EQ(ballshoot::curBall->dry, 1);
    EXPECT_EQ(ballshoot::curBall->scl, 1.0f);
    EXPECT_EQ(ballshoot::TBall::list->Count(), 1);
    // Gravity was 0.25 at start-up; the sum is formed in double and then narrowed to float.
    EXPECT_EQ(ballshoot::gravity, 0.35f) << "0.25 + 0.1f in double, stored as a float";
    EXPECT_EQ(ballshoot::stage, 2);
    // The frame's picture: player and score line on black, no background.
    const pf::Surface& shown = game.Shown();
    // Black because the wait loop checks Right just after clearing the screen, so on leaving, no
    // background is drawn again.
    EXPECT_EQ(pf::RgbOf(shown.At(320, 240)), 0u);
    EXPECT_EQ(pf::RgbOf(shown.At(600, 450)), 0u);
    EXPECT_EQ(shown.At(130, 340), BallshootColours::PlayerCell(0));
    testing_support::ExpectWhiteText(shown, "Stage 2 - Punkte: 7", 2, 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            // Inside the text area, each pixel that is not white must be black.
            if (shown.At(x, y) != 0xFFFFFFFFu) {
                ASSERT_EQ(pf::RgbOf(shown.At(x, y)), 0u) << "on black: " << x << "," << y;
            }
        }
}

TEST(StageChange, TheFramesClockReadingDatesFromBeforeThePause) {
    Cleared game;
    ballshoot::dir = 1;
    // The frame's clock reading is taken before the 500 ms pause, so the tick sees only a 10 ms
    // difference.
    ballshoot::lastTick = static_cast<std::int32_t>(game.System().now - 10);
    game.Press(kRight);  // held: walks right, and leaves the wait screen at once
    ASSERT_TRUE(game.Frame());
    EXPECT_EQ(ballshoot::playerX, 320.0f) << "10 ms by the reading before the pause: no tick";
    ASSERT_TRUE(game.Frame());
    // The next frame's reading is more than 60 ms past lastTick, so it ticks at once: 320 + 16.
    EXPECT_EQ(ballshoot::playerX, 336.0f) << "the next frame ticks at once";
}

TEST(StageChange, PressesWhereNobodyAsksStayCounted) {
    Cleared game;
    // On the wait screen only held states are asked: these hits wait for the next frame.
    game.onQuery = [&](int n, int) {
        // The wait screen asks only whether Right is held, so the Escape hit stays pending and is
        // taken by the next frame's first query.
        if (n != 8) return;
        game.Press(kEscape);
        game.Release(kEscape);
        game.Press(kRight);
    };
    ASSERT_TRUE(game.Frame());
    EXPECT_EQ(ballshoot::stage, 2);
    EXPECT_FALSE(game.Frame()) << "the Escape hit ends the next frame";
}

TEST(ShotPass, RunsOverTheListOnceThereIsAShot) {
    BallshootGame game;
    Send(game, {LeftDown, RightDown});
    // Left is held, so only Right's hit is asked; Left's own hit is left pending.
    ASSERT_TRUE(game.Frame());  // fires; Left's hit is left for the next frame
    Send(game, {LeftUp, RightUp});
    // Left's pending hit now reaches the held test for Right, which is up, so no second shot is
    // fired.
    ASSERT_TRUE(game.Frame());
    auto first = ballshoot::curShot;
    ASSERT_NE(first, nullptr);
    // The shot is 10 pixels higher after each update: y is 336 - 10k after k updates.
    EXPECT_EQ(first->y, 316.0f);
    for (int i = 0; i < 49; ++i) ASSERT_TRUE(game.Frame());
    EXPECT_EQ(ShotCount(), 0) << "gone after 51 frames";
    // The shot pass only assigns curShot from list entries, so an empty list leaves the last shot
    // in it.
    EXPECT_EQ(ballshoot::curShot, first) << "curShot keeps the last shot taken";
    ASSERT_TRUE(game.Frame());  // an empty list walked without harm
    // 51 updates give 336 - 510 = -174, and walking the empty list moves nothing.
    EXPECT_EQ(first->y, -174.0f);
}

}  // namespace
