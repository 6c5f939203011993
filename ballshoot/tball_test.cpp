// Balls: falling and bouncing by 32-bit floats, the box and its strict edges,
// the walls, the split, and a whole stage played by keys.
#include "ballshoot/tball.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "ballshoot/game_loop.h"
#include "ballshoot/globals.h"
#include "ballshoot/tschuss.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/ballshoot_run.h"

namespace {

using ballshoot::TBall;
using ballshoot::TSchuss;
using testing_support::BallshootColours;
using testing_support::BallshootGame;

// The game after start-up with its first ball gone, so a test places its own.
struct Field : BallshootGame {
    Field() {
        ballshoot::curBall->KBall();
        ballshoot::playerX = 592.0f;  // out of the way unless a test moves it
    }
    std::shared_ptr<TBall> Ball(float x, float y, float nrg, float rad, float drx, int dry,
                                float scl) {
        ballshoot::curBall = TBall::NBall(x, y, nrg, rad, drx, dry, scl);
        return ballshoot::curBall;
    }
    std::shared_ptr<TSchuss> Shot(float x, float y, float lang = 16.0f) {
        ballshoot::curShot = TSchuss::NSchuss(x, y, lang, 4.0f, 5.0f);
        return ballshoot::curShot;
    }
};

int Count(const std::shared_ptr<pf::TList>& list) {
    return list ? list->Count() : 0;
}

// The ball list's elements, in order.
std::vector<std::shared_ptr<TBall>> Balls() {
    std::vector<std::shared_ptr<TBall>> balls;
    for (pf::TListEnum walk = TBall::list->ObjectEnumerator(); walk.HasNext();)
        balls.push_back(std::dynamic_pointer_cast<TBall>(walk.NextObject()));
    return balls;
}

struct Checkpoint {
    int update;
    float y, nrg;
    int dry;
};

// A stage's first ball (48 px) at the gravity of stages 1 to 3. The values were
// worked out apart from this code, by a short float32 simulation of the rules.
TEST(Ball, FallsAndBouncesWithEveryStoreRoundedTo32Bits) {
    // Each stage adds 0.1f in double and stores a float: 0.35f, then 0.45f.
    const float stage1 = 0.25f, stage2 = 0.35f, stage3 = 0.45f;
    struct Case {
        float gravity;
        std::vector<Checkpoint> checkpoints;
    } cases[] = {
        {stage1,
         {{52, 371.5f, 13.5f, 1},  // update 53 passes the line at 385.25 with 13.75
          {53, 376.0f, 13.9375f, -1},
          {108, -5.5625f, 0.1875f, -1},  // the highest point
          {109, -5.5f, -0.0625f, 1},
          {164, 376.0f, 13.875f, -1},  // passed the line with 13.6875
          {219, -2.125f, 0.125f, -1},
          {330, 1.3125f, 0.0625f, -1}}},
        {stage2,
         {{44, 369.50006103515625f, 15.900007247924805f, 1},
          {45, 376.0f, 16.512508392333984f, -1},
          {92, -5.287569046020508f, 0.06250077486038208f, -1},
          {93, -5.000069618225098f, -0.28749921917915344f, 1},
          {140, 376.0f, 16.42500877380371f, -1}}},
        {stage3,
         {{39, 371.49993896484375f, 18.049999237060547f, 1},
          {40, 376.0f, 18.837499618530273f, -1},
          {81, -8.887408256530762f, 0.38749969005584717f, -1},
          {82, -8.824908256530762f, -0.06250029802322388f, 1},
          {123, 376.0f, 18.724998474121094f, -1}}},
    };
    for (const Case& c : cases) {
        Field field;
        ballshoot::gravity = c.gravity;
        auto ball = field.Ball(100.0f, 1.0f, 0.5f, 48.0f, 3.0f, 1, 1.0f);
        int update = 0;
        for (const Checkpoint& at : c.checkpoints) {
            while (update < at.update) {
                ball->Upd();
                ++update;
            }
            EXPECT_EQ(ball->y, at.y) << "gravity " << c.gravity << ", update " << update;
            EXPECT_EQ(ball->nrg, at.nrg) << "gravity " << c.gravity << ", update " << update;
            EXPECT_EQ(ball->dry, at.dry) << "gravity " << c.gravity << ", update " << update;
        }
    }
}

TEST(Ball, OnTheBounceLineOrWithNoSpeedLeft) {
    Field field;
    ballshoot::gravity = 0.25f;
    // Lands exactly on the line (376 for 48 px): no bounce until it passes it.
    auto falling = field.Ball(300.0f, 370.0f, 5.75f, 48.0f, 3.0f, 1, 1.0f);
    falling->Upd();
    EXPECT_EQ(falling->y, 376.0f);
    EXPECT_EQ(falling->dry, 1);
    falling->Upd();
    EXPECT_EQ(falling->y, 376.0f);
    EXPECT_EQ(falling->nrg, 6.4375f);
    EXPECT_EQ(falling->dry, -1);
    // Rising with nrg becoming exactly 0.0: stands still, still rising; falls in the next.
    auto rising = field.Ball(300.0f, 100.0f, 0.25f, 48.0f, 3.0f, -1, 1.0f);
    rising->Upd();
    EXPECT_EQ(rising->y, 100.0f);
    EXPECT_EQ(rising->dry, -1);
    rising->Upd();
    EXPECT_EQ(rising->y, 100.25f);
    EXPECT_EQ(rising->nrg, -0.25f);
    EXPECT_EQ(rising->dry, 1);
}

TEST(Ball, TurnsPastAWallWithoutClampAndSpinsByItsDirection) {
    struct Case {
        const char* what;
        float x, drx;
        std::vector<float> xs, rots;
    } cases[] = {
        {"passes the left limit (24) and comes back", 25.0f, -3.0f, {22, 25, 28}, {1, 2, 3}},
        {"passes the right limit (616) and comes back",
         615.0f,
         3.0f,
         {618, 615, 612},
         {-1, -2, -3}},
        {"created beyond the limit: held at the wall",
         10.0f,
         3.0f,
         {13, 10, 13, 10},
         {-1, 0, -1, 0}},
        {"beyond the limit, moving in, but 3 px do not bring it back",
         10.0f,
         -3.0f,
         {7, 10, 7},
         {1, 0, 1}},
        // The limits are strict: a ball exactly on one goes on and turns only past it.
        {"exactly on the left limit", 27.0f, -3.0f, {24, 21, 24}, {-1, 0, 1}},
        {"exactly on the right limit", 613.0f, 3.0f, {616, 619, 616}, {1, 0, -1}},
    };
    for (const Case& c : cases) {
        Field field;
        auto ball = field.Ball(c.x, 100.0f, 0.0f, 48.0f, c.drx, -1, 1.0f);
        ballshoot::gravity = 0.0f;
        std::vector<float> xs, rots;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            ball->Upd();
            xs.push_back(ball->x);
            rots.push_back(ball->rot);
        }
        EXPECT_EQ(xs, c.xs) << c.what;
        EXPECT_EQ(rots, c.rots) << c.what;
    }
}

// A ball of rad 38.4 (48 x 0.8 as a float) at (100, 10): its box is left 80,
// right 118, top whole(-9.2) = -9 and bottom whole(-9 + 38.4) = 29.
constexpr float kRad = 48.0f * 0.8f;

TEST(Ball, TouchesOnlyWithThePlayersPointStrictlyInsideTheBox) {
    struct Case {
        float px, py;
        int touch;
    } cases[] = {
        {100, -8.5f, 1}, {100, -9, 0},   {100, 28.9f, 1}, {100, 29, 0},
        {80, 10, 0},     {80.5f, 10, 1}, {117.9f, 10, 1}, {118, 10, 0},
    };
    for (const Case& c : cases) {
        Field field;
        ballshoot::playerX = c.px;
        ballshoot::playerY = c.py;
        auto ball = field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
        EXPECT_EQ(ball->Upd(), c.touch) << c.px << "," << c.py;
    }
}

TEST(Ball, IsHitByAShotCrossingItsBoxOfBeforeTheMove) {
    struct Case {
        const char* what;
        float x, y, lang;
        bool hits;
    } cases[] = {
        {"upper end inside", 100, 0, 16, true},
        {"column on the left edge", 80, 0, 16, false},
        {"column just inside the left edge", 81, 0, 16, true},
        {"column just inside the right edge", 117, 0, 16, true},
        {"column on the right edge", 118, 0, 16, false},
        {"inside only after the ball's move", 120, 0, 16, false},
        {"only the lower end inside", 100, -20, 16, true},
        {"upper end on the bottom edge", 100, 29, 16, false},
        {"lower end on the top edge", 100, -25, 16, false},
        {"lower end whole(-8.5) = -8, inside", 100, -24.5f, 16, true},
        {"spanning the box, neither end inside", 100, -20, 100, false},
    };
    for (const Case& c : cases) {
        Field field;
        auto ball = field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
        auto shot = field.Shot(c.x, c.y, c.lang);
        ball->Upd();
        EXPECT_EQ(Count(TSchuss::list), c.hits ? 0 : 1) << c.what;
        EXPECT_EQ(ballshoot::score, c.hits ? 2 : 0) << c.what;
        EXPECT_EQ(ballshoot::curShot, shot) << c.what;
    }
}

TEST(Ball, SplitsIntoTwoSmallerOnesAndScoresByItsClass) {
    // The children's sizes are the parent's times the child scale, formed in
    // double from the floats and stored as float (worked out by hand).
    struct Case {
        float scl, rad;
        int points;
        float childScale, childRad;
    } cases[] = {
        {1.0f, 48.0f, 1, 0.8f, 38.400001525878906f},
        {0.8f, 38.400001525878906f, 2, 0.7f, 26.880001068115234f},
        {0.7f, 26.880001068115234f, 3, 0.6f, 16.128002166748047f},
        {0.6f, 16.128f, 4, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Field field;
        ballshoot::gravity = 0.25f;
        ballshoot::score = 10;
        auto ball = field.Ball(200.0f, 100.0f, 2.0f, c.rad, -3.0f, 1, c.scl);
        ball->rot = 40.0f;
        field.Shot(200.0f, 100.0f);
        EXPECT_EQ(ball->Upd(), 0);
        EXPECT_EQ(ballshoot::score, 10 + c.points) << c.scl;
        std::vector<std::shared_ptr<TBall>> balls = Balls();
        if (c.childScale == 0.0f) {
            EXPECT_TRUE(balls.empty());
            EXPECT_EQ(ballshoot::curBall, nullptr) << "the last ball gone: the stage is cleared";
            continue;
        }
        ASSERT_EQ(balls.size(), 2u) << c.scl;
        EXPECT_EQ(ballshoot::curBall, balls[1]);
        for (int i = 0; i < 2; ++i) {
            const TBall& child = *balls[i];
            EXPECT_EQ(child.x, 197.0f);  // where the parent moved to
            EXPECT_EQ(child.y, 102.25f);
            EXPECT_EQ(child.nrg, 2.25f);
            EXPECT_EQ(child.dry, 1);
            EXPECT_EQ(child.rad, c.childRad);
            EXPECT_EQ(child.scl, c.childScale);
            EXPECT_EQ(child.rot, 0.0f);
            EXPECT_EQ(child.drx, i == 0 ? 3.0f : -3.0f) << "first against the parent's way";
        }
    }
}

TEST(Ball, DrawnTurnedAndScaledAboutItsCentreThenTheStateRestored) {
    Field field;
    ballshoot::gravity = 0.0f;
    auto ball = field.Ball(300.0f, 200.0f, 0.0f, 16.128f, 0.0f, -1, 0.6f);
    pf::ClearScreen();
    ball->Upd();  // 48 px drawn at 0.6: 28.8 px across, centred on (300, 200)
    const pf::Surface& back = pf::Screen().back;
    EXPECT_EQ(back.At(300, 200), BallshootColours::kBall);
    EXPECT_EQ(back.At(287, 200), BallshootColours::kBall);
    EXPECT_NE(back.At(284, 200), BallshootColours::kBall);
    EXPECT_NE(back.At(316, 200), BallshootColours::kBall);
    EXPECT_EQ(pf::CurrentDrawState().rotation, 0.0f);
    EXPECT_EQ(pf::CurrentDrawState().scaleX, 1.0f);
    EXPECT_EQ(pf::CurrentDrawState().scaleY, 1.0f);
}

TEST(Ball, DrawnWhereItMovedTo) {
    Field field;
    ballshoot::gravity = 0.0f;
    // From (300, 200) by 20 right and 10 down: the 48 px picture spans 296..343, 186..233.
    auto ball = field.Ball(300.0f, 200.0f, 10.0f, 48.0f, 20.0f, 1, 1.0f);
    pf::ClearScreen();
    ball->Upd();
    ASSERT_EQ(ball->x, 320.0f);
    ASSERT_EQ(ball->y, 210.0f);
    const pf::Surface& back = pf::Screen().back;
    EXPECT_EQ(back.At(340, 210), BallshootColours::kBall);
    EXPECT_EQ(back.At(320, 230), BallshootColours::kBall);
    EXPECT_NE(back.At(290, 210), BallshootColours::kBall) << "inside the picture before the move";
    EXPECT_NE(back.At(320, 182), BallshootColours::kBall) << "inside the picture before the move";
}

TEST(Ball, TheFirstHittingShotInListOrderIsTheOnlyOneTaken) {
    Field field;
    auto ball = field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    auto miss = field.Shot(300.0f, 0.0f);
    auto first = field.Shot(100.0f, 0.0f);
    auto second = field.Shot(101.0f, 0.0f);
    ballshoot::curShot = miss;
    ball->Upd();
    std::vector<pf::ObjectRef> left;
    for (pf::TListEnum walk = TSchuss::list->ObjectEnumerator(); walk.HasNext();)
        left.push_back(walk.NextObject());
    EXPECT_EQ(left, (std::vector<pf::ObjectRef>{miss, second}));
    EXPECT_EQ(ballshoot::curShot, first) << "the walk ended on the shot that hit";
}

// The burst of a hit is not cut short by the next hit: it starts again only
// once its channel has played it to the end.
TEST(Ball, AHitStartsItsSoundOnlyOnAnIdleChannel) {
    Field field;
    const auto hit = [&field] {
        auto ball = field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
        field.Shot(100.0f, 0.0f);
        ball->Upd();
    };
    const auto position = [] { return ballshoot::exChannel->voice.position; };
    ASSERT_FALSE(pf::ChannelPlaying(ballshoot::exChannel));
    hit();
    ASSERT_TRUE(pf::ChannelPlaying(ballshoot::exChannel));
    field.System().Advance(50);  // half of the 0.1 s burst
    const std::size_t played = position();
    ASSERT_GT(played, 0u);
    hit();
    EXPECT_EQ(position(), played) << "a hit while the burst plays leaves it alone";
    field.System().Advance(200);
    ASSERT_FALSE(pf::ChannelPlaying(ballshoot::exChannel));
    hit();
    EXPECT_TRUE(pf::ChannelPlaying(ballshoot::exChannel));
    EXPECT_EQ(position(), 0u) << "started again from its beginning";
}

TEST(Ball, TouchedAndHitInOneUpdateStillCostsThePoint) {
    Field field;
    ballshoot::playerX = 100.0f;
    ballshoot::playerY = 10.0f;
    // The touched ball last in the list, so its children first move in the next frame.
    field.Ball(500.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    field.Shot(100.0f, 0.0f);
    ASSERT_TRUE(field.Frame());
    EXPECT_EQ(ballshoot::score, 2 - 1);
}

TEST(Ball, EveryTouchingBallCostsAPointInTheSameFrame) {
    Field field;
    ballshoot::playerX = 100.0f;
    ballshoot::playerY = 10.0f;
    ballshoot::score = 5;
    field.Ball(100.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    field.Ball(500.0f, 10.0f, 0.5f, kRad, 3.0f, 1, 0.8f);  // far from the player
    field.Ball(110.0f, 20.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    field.Ball(95.0f, 0.0f, 0.5f, kRad, 3.0f, 1, 0.8f);
    ASSERT_TRUE(field.Frame());
    EXPECT_EQ(ballshoot::score, 5 - 3);
    ASSERT_TRUE(field.Frame());
    EXPECT_EQ(ballshoot::score, 5 - 3 - 3) << "and again in the next frame";
}

// The ball pass comes before the shot pass: the balls test the shots where
// they stood at the frame's start, and the shots are drawn over the balls.
TEST(Ball, BallsTestTheShotsBeforeTheShotsMove) {
    Field field;
    // Box 276..324 x 176..224; the shot's upper end enters it only with its own move.
    field.Ball(300.0f, 200.0f, 0.0f, 48.0f, 0.0f, 1, 1.0f);
    auto shot = field.Shot(300.0f, 230.0f);
    ASSERT_TRUE(field.Frame());
    EXPECT_EQ(Count(TBall::list), 1) << "not hit in the frame the shot moved in";
    EXPECT_EQ(shot->y, 220.0f);
    EXPECT_EQ(field.Shown().At(301, 221), BallshootColours::kShot) << "drawn over the ball";
    EXPECT_EQ(field.Shown().At(310, 221), BallshootColours::kBall);
    ASSERT_TRUE(field.Frame());
    EXPECT_EQ(ballshoot::score, 1) << "hit in the next frame";
    EXPECT_EQ(Count(TBall::list), 2);
}

// Two balls A and B; a shot hits one of them in the frame's ball pass.
TEST(Ball, ChildrenMoveInTheSamePassOnlyWhenTheSplitBallWasNotLast) {
    for (bool hitLast : {true, false}) {
        Field field;
        ballshoot::gravity = 0.0f;
        auto a = field.Ball(100.0f, 100.0f, 0.0f, 48.0f, 3.0f, -1, 1.0f);
        auto b = field.Ball(400.0f, 100.0f, 0.0f, 48.0f, 3.0f, -1, 1.0f);
        const float splitX = hitLast ? 403.0f : 103.0f;
        field.Shot(hitLast ? 400.0f : 100.0f, 100.0f);
        // A second shot where the first child stands: it can only hit a child updated in this pass.
        field.Shot(splitX - 2.0f, 100.0f);
        ASSERT_TRUE(field.Frame());
        std::vector<std::shared_ptr<TBall>> balls = Balls();
        if (hitLast) {
            ASSERT_EQ(balls.size(), 3u);
            EXPECT_EQ(balls[1]->x, splitX) << "not yet moved";
            EXPECT_EQ(balls[2]->x, splitX);
            EXPECT_EQ(balls[1]->rot, 0.0f);
            EXPECT_EQ(ballshoot::score, 1);
        } else {
            // B, the second child (moved on), then the first child's two children.
            ASSERT_EQ(balls.size(), 4u);
            EXPECT_EQ(balls[0], b);
            EXPECT_EQ(balls[1]->x, splitX + 3.0f);
            EXPECT_EQ(balls[1]->rot, 1.0f);
            // The first child moved to splitX - 3 and was split there; its children moved on too.
            EXPECT_EQ(balls[2]->scl, 0.7f);
            EXPECT_EQ(balls[2]->x, splitX - 3.0f + 3.0f);
            EXPECT_EQ(balls[3]->x, splitX - 3.0f - 3.0f);
            EXPECT_EQ(ballshoot::score, 1 + 2);
        }
    }
}

// The game played by keys: Left and Right pressed before every frame and let go
// after it, so a shot rises from x 344 every frame while the player stands.
TEST(Ball, AWholeStageIsFifteenHitsFromTheFirstBallToTheWaitScreen) {
    BallshootGame game;
    std::set<std::shared_ptr<TBall>> seen;
    bool waitScreen = false;
    game.System().keepPictures = false;
    game.System().onPresent = [&](int) {
        if (ballshoot::curBall == nullptr && !waitScreen) {
            waitScreen = true;
            game.Press(pf::vk::kRight);
        }
    };
    int frames = 0;
    while (ballshoot::stage == 1 && frames < 20000) {
        for (const auto& ball : Balls()) seen.insert(ball);
        game.Press(pf::vk::kLeft);
        game.Press(pf::vk::kRight);
        ASSERT_TRUE(game.Frame());
        game.Release(pf::vk::kLeft);
        game.Release(pf::vk::kRight);
        ++frames;
    }
    ASSERT_EQ(ballshoot::stage, 2) << "not cleared in " << frames << " frames";
    EXPECT_TRUE(waitScreen);
    std::map<float, int> removed;
    for (const auto& ball : seen) ++removed[ball->scl];
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_EQ(removed, (std::map<float, int>{{0.6f, 8}, {0.7f, 4}, {0.8f, 2}, {1.0f, 1}}));
    // 49 for the hits (1 + 2 x 2 + 4 x 3 + 8 x 4), less the 8 touches of this play.
    EXPECT_EQ(ballshoot::score, 49 - 8);
    EXPECT_EQ(Count(TBall::list), 1) << "the next stage's ball";
    EXPECT_EQ(ballshoot::playerX, 320.0f);
}

}  // namespace
