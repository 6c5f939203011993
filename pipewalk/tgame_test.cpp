// The loading step and the main loop, run whole through the main body on the
// scripted system.
#include "pipewalk/tgame.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "assets/picture_writer.h"
#include "pipewalk/globals.h"
#include "platform/keys.h"
#include "tests/support/glyphs.h"
#include "tests/support/pipewalk_run.h"
#include "tests/support/pixels.h"
#include "tests/support/scratch.h"

namespace {

using testing_support::PipewalkColours;

using testing_support::AllBlack;
using testing_support::Near;
using GameRun = testing_support::PipewalkRun;

// Presents: 0 and 1 from opening the window, 2 the loading frame, then one per pass.
TEST(GameLoop, FramesGoLoadingThenBlackThenTheScene) {
    GameRun game;
    game.EscapeAfterPresent(4);
    game.Run();
    ASSERT_EQ(game.status, 0);
    const auto& presents = game.system.presents;
    ASSERT_EQ(presents.size(), 5u);  // the last pass's drawing is never shown

    EXPECT_TRUE(AllBlack(presents[0].picture));
    EXPECT_TRUE(AllBlack(presents[1].picture));

    // White Loading... on black.
    testing_support::ExpectWhiteText(presents[2].picture, "Loading...", 2, 2);
    for (std::uint32_t p : presents[2].picture.pixels) {
        if (p != 0xFFFFFFFFu) {
            ASSERT_EQ(p, pf::Argb(255, 0, 0, 0));
        }
    }

    EXPECT_TRUE(AllBlack(presents[3].picture)) << "the first pass shows the bake's black";

    const pf::Surface& scene = presents[4].picture;
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(pf::RgbOf(scene.At(x, y)), 0u) << x << "," << y;
    EXPECT_TRUE(Near(scene.At(500, 20), PipewalkColours::kBackground, 6));
    EXPECT_EQ(scene.At(200 + 1, 50 + 2), PipewalkColours::kRightExit);  // cell [0, 0]
    EXPECT_EQ(scene.At(750 + 1, 470 + 2), PipewalkColours::kLeftExit);  // cell [11, 7]
    EXPECT_EQ(scene.At(200 + 10, 50 + 2), scene.At(500, 20)) << "black tile pixels are open";
    // The figure after one update: reference point (220, 4), drawn unmirrored in white.
    EXPECT_EQ(scene.At(220, 4), PipewalkColours::kFigure);
    EXPECT_EQ(scene.At(220 + 12, 4), PipewalkColours::kFigure);
    EXPECT_NE(scene.At(220 + 13, 4), PipewalkColours::kFigure);
}

TEST(GameLoop, EscapeIsAskedOncePerPassAfterTheArrows) {
    struct Case {
        int afterPresent;
        bool release;
        std::size_t presents;
    } cases[] = {
        {2, false, 4},  // during loading: the first pass still runs in full, then ends
        {2, true, 4},   // pressed and released before anyone asked: the press counts
        {3, false, 4},  // right after the first pass's present
        {6, true, 7},
    };
    for (const Case& c : cases) {
        GameRun game;
        game.EscapeAfterPresent(c.afterPresent, c.release);
        game.Run();
        EXPECT_EQ(game.status, 0);
        EXPECT_EQ(game.system.presents.size(), c.presents) << c.afterPresent;
        std::size_t passes = c.presents - 3;
        EXPECT_EQ(std::count(game.queries.begin(), game.queries.end(), pf::vk::kEscape),
                  static_cast<long>(passes));
        ASSERT_FALSE(game.queries.empty());
        EXPECT_EQ(game.queries.back(), pf::vk::kEscape);
        EXPECT_NE(game.queries.front(), pf::vk::kEscape) << "the arrows come first in a pass";
    }
}

// How long a pass takes, and how the passes are paced by the 30 Hz timer.
TEST(GameLoop, PacesByTimerWaits) {
    struct Case {
        const char* what;
        std::uint32_t afterPresent;  // ms that pass after each present from the first pass's
        std::uint32_t atEscape;      // ms that pass at each pass's Escape query
        int escapeAfter;             // the present after which Escape is pressed
        std::optional<std::size_t> presents;
        std::optional<std::uint32_t> gap;  // between presents from the fifth on
        std::optional<int> figureY;        // at the end
        std::optional<std::size_t> sleeps;
    } cases[] = {
        // Passes 1..6 ran and the figure fell 4 px in each, never more; only the
        // loading frame, presented right after opening, waited for the limiter:
        // late presents add no limiter wait.
        {"every pass takes 100 ms: three ticks pass, yet one pass per wait",
         100,
         0,
         8,
         {},
         {},
         6 * 4,
         1},
        {"steady passes are one timer period apart", 0, 0, 12, {}, 33, {}, {}},
        // The Escape query counts the tick that came meanwhile: the next wait
        // blocks until the tick after, so passes are two periods apart instead
        // of running back to back.
        {"a pass outlasting a tick waits for the next tick", 0, 40, 10, 11, 66, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        game.system.onPresent = [&](int i) {
            if (i >= 3 && c.afterPresent > 0) game.system.Advance(c.afterPresent);
            if (i == c.escapeAfter) game.system.PressKey(pf::vk::kEscape);
        };
        game.onQuery = [&](int, int key) {
            if (key == pf::vk::kEscape && c.atEscape > 0) game.system.Advance(c.atEscape);
        };
        game.Run();
        ASSERT_EQ(game.status, 0);
        const auto& presents = game.system.presents;
        if (c.presents) {
            ASSERT_EQ(presents.size(), *c.presents);
        }
        if (c.gap) {
            for (std::size_t i = 5; i < presents.size(); ++i)
                EXPECT_EQ(presents[i].time - presents[i - 1].time, *c.gap) << i;
        }
        if (c.figureY) {
            EXPECT_EQ(pipewalk::figureY, *c.figureY);
        }
        if (c.sleeps) {
            EXPECT_EQ(game.system.sleeps.size(), *c.sleeps);
        }
    }
}

TEST(GameLoop, EachMissingOrBrokenPictureStopsWithItsName) {
    const char* pictures[] = {"img/back.jpg",
                              "img/map/rechter_ausgang.png",
                              "img/map/linker_ausgang.png",
                              "img/map/rohr.png",
                              "img/rohre.png",
                              "img/bruch.png",
                              "img/walk.png"};
    enum class Damage { Missing, Garbage, TooFewCells };
    std::vector<std::pair<const char*, Damage>> cases;
    for (const char* picture : pictures)
        for (Damage damage : {Damage::Missing, Damage::Garbage})
            cases.emplace_back(picture, damage);
    cases.emplace_back("img/walk.png", Damage::TooFewCells);
    for (auto [picture, damage] : cases) {
        GameRun game;
        switch (damage) {
            case Damage::Missing:
                std::remove(picture);
                break;
            case Damage::Garbage:
                testing_support::WriteBytes(picture, "this is no picture");
                break;
            case Damage::TooFewCells:  // 74 x 21 holds two whole cells of 25 x 21, one too few
                assets::WriteFile(picture, assets::EncodePng(pf::Surface(74, 21, 0xFFFFFFFF)));
                break;
        }
        testing::internal::CaptureStderr();
        game.Run();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(game.status, 1) << picture;
        EXPECT_NE(err.find(picture), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(game.system.presents.size(), 3u) << "nothing drawn after the loading frame";
        EXPECT_FALSE(game.system.windowOpen);
    }
}

}  // namespace
