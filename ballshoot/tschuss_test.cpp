// Shots: their life, their rise and their list.
#include "ballshoot/tschuss.h"

#include <gtest/gtest.h>

#include "ballshoot/globals.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "tests/support/ballshoot_run.h"
#include "tests/support/images.h"

namespace {

using testing_support::BallshootColours;
using testing_support::BallshootGame;

TEST(Shot, LivesExactly51UpdatesDrawnAtEachNewHeight) {
    BallshootGame game;
    // A shot 200 px long, so that even its last pictures above the window show their bottom rows.
    ballshoot::shotImg = std::make_shared<pf::TImage>(
        testing_support::OneFrame(pf::Surface(4, 200, BallshootColours::kShot)));
    auto shot = ballshoot::TSchuss::NSchuss(344.0f, 336.0f, 200.0f, 4.0f, 5.0f);
    for (int update = 1; update <= 51; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(ballshoot::TSchuss::list->Count(), 1);
        pf::ClearScreen();
        shot->Upd();
        const float y = 336.0f - 10.0f * update;
        EXPECT_EQ(shot->y, y);
        const pf::Surface& back = pf::Screen().back;
        // The picture's first and last rows where they lie in the window, and the rows beyond them.
        const int top = static_cast<int>(y), bottom = top + 199;
        auto shows = [&](int row) {
            return row >= 0 && row < 480 && back.At(344, row) == BallshootColours::kShot;
        };
        for (int row : {top, bottom}) {
            if (row >= 0 && row < 480) {
                EXPECT_TRUE(shows(row)) << row;
            }
        }
        EXPECT_FALSE(shows(top - 1));
        EXPECT_FALSE(shows(bottom + 1));
        EXPECT_EQ(shot->life >= 0.0f, update <= 50) << shot->life;
    }
    EXPECT_EQ(shot->y, -174.0f);
    EXPECT_EQ(ballshoot::TSchuss::list->Count(), 0) << "gone after its 51st draw";
    EXPECT_FLOAT_EQ(shot->life, -0.0999975f);
}

TEST(Shot, TheListComesWithTheFirstShotAndKSchussTakesOnlyItsOwn) {
    BallshootGame game;
    EXPECT_EQ(ballshoot::TSchuss::list, nullptr);
    auto a = ballshoot::TSchuss::NSchuss(10.0f, 20.0f, 16.0f, 4.0f, 5.0f);
    auto b = ballshoot::TSchuss::NSchuss(11.0f, 21.0f, 17.0f, 5.0f, 4.0f);
    ASSERT_NE(ballshoot::TSchuss::list, nullptr);
    EXPECT_EQ(b->x, 11.0f);
    EXPECT_EQ(b->y, 21.0f);
    EXPECT_EQ(b->lang, 17.0f);
    EXPECT_EQ(b->breit, 5.0f);
    EXPECT_EQ(b->life, 4.0f);
    ballshoot::curShot = a;
    a->KSchuss();
    pf::TListEnum walk = ballshoot::TSchuss::list->ObjectEnumerator();
    EXPECT_EQ(walk.NextObject(), b);
    EXPECT_FALSE(walk.HasNext());
    EXPECT_EQ(ballshoot::curShot, a) << "curShot keeps the removed shot";
    EXPECT_EQ(a->y, 20.0f);
    EXPECT_EQ(a->life, 5.0f);
    a->KSchuss();  // no longer in the list: nothing changes
    EXPECT_EQ(ballshoot::TSchuss::list->Count(), 1);
}

}  // namespace
