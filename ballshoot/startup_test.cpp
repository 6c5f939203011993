// Start-up and the title screen, run whole through the main body on the
// scripted system.
#include "ballshoot/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ballshoot/globals.h"
#include "ballshoot/tball.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/ballshoot_run.h"
#include "tests/support/pixels.h"
#include "tests/support/scratch.h"

namespace {

using pf::vk::kEscape;
using pf::vk::kLeft;
using pf::vk::kRight;
using testing_support::BallshootColours;
using testing_support::BallshootRun;
using testing_support::Near;

using testing_support::AllBlack;

// Reads the state at present 2, the first title pass, when StartUp has finished and nothing else
// has run. Pressing Left there ends the program, so the check runs once and exactly three presents
// are made.
TEST(StartUp, LeavesTheStateOfTheTablesAndShowsTheTitle) {
    BallshootRun run;
    bool checked = false;
    // Presents 0 and 1 come from opening the window; 2 is the first title pass.
    run.system.onPresent = [&](int i) {
        if (i != 2) return;
        using namespace ballshoot;
        checked = true;
        EXPECT_EQ(curShot, nullptr);
        ASSERT_NE(TBall::list, nullptr);
        EXPECT_EQ(TBall::list->Count(), 1);
        pf::TListEnum walk = TBall::list->ObjectEnumerator();
        EXPECT_EQ(walk.NextObject(), curBall) << "the first ball is the list's only member";
        ASSERT_NE(curBall, nullptr);
        EXPECT_EQ(curBall->x, 100.0f);
        EXPECT_EQ(curBall->y, 1.0f);
        EXPECT_EQ(curBall->nrg, 0.5f);
        // 48 is the height of the fixture's ball picture, which StartUp passes to NBall as the
        // radius.
        EXPECT_EQ(curBall->rad, 48.0f);
        EXPECT_EQ(curBall->drx, 3.0f);
        EXPECT_EQ(curBall->dry, 1);
        EXPECT_EQ(curBall->scl, 1.0f);
        EXPECT_EQ(curBall->rot, 0.0f);
        EXPECT_EQ(gravity, 0.25f);
        EXPECT_EQ(floorY, 400);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(stage, 1);
        EXPECT_EQ(playerX, 320.0f);
        // 336 is floorY 400 minus the 64-pixel height of a player cell.
        EXPECT_EQ(playerY, 336.0f);
        EXPECT_EQ(animFrame, 0);
        EXPECT_EQ(lastTick, 0);
        EXPECT_EQ(dir, 0);
        EXPECT_EQ(hiFrame, 0);
        EXPECT_EQ(loFrame, 0);
        for (const pf::ImageRef& image : {titleImg, bgImg}) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width, 640);
            EXPECT_EQ(image->height, 480);
        }
        ASSERT_NE(shotImg, nullptr);
        EXPECT_EQ(shotImg->height, 16);
        ASSERT_NE(ballImg, nullptr);
        // The handle is half of the 48-pixel picture: 48 / 2 = 24.
        EXPECT_EQ(ballImg->handle_x, 24.0f);
        EXPECT_EQ(ballImg->handle_y, 24.0f);
        ASSERT_NE(playerImg, nullptr);
        EXPECT_EQ(playerImg->FrameCount(), 16);
        EXPECT_NE(exSound, nullptr);
        EXPECT_NE(shSound, nullptr);
        EXPECT_NE(bgmSound, nullptr);
        EXPECT_NE(exChannel, nullptr);
        EXPECT_NE(shChannel, nullptr);
        EXPECT_NE(bgmChannel, nullptr);
        ASSERT_NE(timer, nullptr);
        // 60 Hz is 1000 / 60 = 16.67 ms per tick, which the timer holds as 16 whole milliseconds.
        EXPECT_EQ(timer->periodMs, 16u);
        EXPECT_EQ(pf::CurrentDrawState().blend, pf::Blend::Alpha);
        EXPECT_TRUE(Near(run.system.presents[2].picture.At(320, 240), BallshootColours::kTitle));
        run.system.PressKey(kLeft);
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(checked);
    ASSERT_EQ(run.system.presents.size(), 3u);
    // Both of the window's frames are black, because the title is first drawn in present 2.
    EXPECT_TRUE(AllBlack(run.system.presents[0].picture));
    EXPECT_TRUE(AllBlack(run.system.presents[1].picture));
    EXPECT_FALSE(run.system.windowOpen);
}

// An odd-sized 61 x 61 ball picture shows that the handle uses integer halves: 61 / 2 gives 30,
// not 30.5, while the radius takes the full 61.
TEST(StartUp, BallPictureHandleIsItsCentreInWholePixels) {
    BallshootRun run;
    run.fixture.Write("as.png", pf::Surface(61, 61, BallshootColours::kBall));
    // Left at query 0 ends the program before any title pass, but onQuery still runs at that
    // query, after StartUp, so the values are captured.
    run.PressAt(0, kLeft);
    float handleX = 0, handleY = 0, size = 0;
    run.onQuery = [&](int, int) {
        handleX = ballshoot::ballImg->handle_x;
        handleY = ballshoot::ballImg->handle_y;
        size = ballshoot::curBall->rad;
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(handleX, 30.0f);
    EXPECT_EQ(handleY, 30.0f);
    EXPECT_EQ(size, 61.0f);
}

TEST(StartUp, PlayerCellsRunLeftToRightThenTopToBottom) {
    BallshootRun run;
    run.PressAt(0, kLeft);
    pf::ImageRef player;
    run.onQuery = [&](int, int) { player = ballshoot::playerImg; };
    EXPECT_EQ(run.Run(), 0);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->FrameCount(), 16);
    EXPECT_EQ(player->width, 48);
    EXPECT_EQ(player->height, 64);
    // The pl.png fixture fills each 48 x 64 cell with its own colour. Checking the top-left and
    // bottom-right corners of every cell shows that the cells come in the order PlayerCell numbers
    // them and that none takes pixels from a neighbour.
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_EQ(player->frames[cell].At(0, 0), BallshootColours::PlayerCell(cell)) << cell;
        EXPECT_EQ(player->frames[cell].At(47, 63), BallshootColours::PlayerCell(cell)) << cell;
    }
}

// Every file that cannot be loaded stops the program before the title: one
// line naming the file, status 1, the window closed, no title and no music.
TEST(StartUp, EachUnloadableFileStopsWithItsName) {
    // These are all the files StartUp loads, and each gets four kinds of damage.
    const char* files[] = {"t.jpg",  "bg.jpg", "sh.png", "as.png",
                           "pl.png", "ex.ogg", "sh.ogg", "bgm.ogg"};
    enum class Damage { Missing, Empty, Garbage, CutShort, OneRowOfCells };
    std::vector<std::pair<const char*, Damage>> cases;
    for (const char* file : files)
        for (Damage damage : {Damage::Missing, Damage::Empty, Damage::Garbage, Damage::CutShort})
            cases.emplace_back(file, damage);
    // The extra pl.png case is a readable 384 x 64 picture. At 48 x 64 per cell it holds 384 / 48
    // = 8 cells, fewer than the 16 asked for, so it must stop the program too.
    cases.emplace_back("pl.png", Damage::OneRowOfCells);
    for (auto [file, damage] : cases) {
        // Each case builds its own run and fixture files before damaging one of them.
        BallshootRun run;
        std::string path = run.fixture.dir.Path(file);
        switch (damage) {
            case Damage::Missing:
                std::remove(path.c_str());
                break;
            case Damage::Empty:
                testing_support::WriteBytes(path, "");
                break;
            case Damage::Garbage:
                testing_support::WriteBytes(path, "this is not what its name says");
                break;
            case Damage::CutShort:
                // Keeps only the first 60 bytes of the file.
                std::filesystem::resize_file(path, 60);
                break;
            case Damage::OneRowOfCells:  // 8 whole cells of 16
                run.fixture.Write(file, pf::Surface(384, 64, 0xFFFFFFFF));
                break;
        }
        testing::internal::CaptureStderr();
        run.Run();
        std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(std::string(file) + " damage " + std::to_string(static_cast<int>(damage)));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(err.find(std::string("\"") + file + "\""), std::string::npos) << err;
        // Exactly one newline means the stop message is a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(run.system.presents.size(), 2u) << "only the window's own black frames";
        EXPECT_FALSE(run.system.windowOpen);
        // No key was ever asked, because the program stopped before the title's first KeyHit.
        EXPECT_TRUE(run.queries.empty());
    }
}

// Title passes ask Left (query 2k) then Right (2k + 1) only when Left gave 0.
TEST(TitleScreen, KeysAreAskedLeftFirst) {
    // A press set at query n is made just before that query, and KeyHit reports it at the next
    // query for that key. In the last case, Escape pressed at query 1 is first asked in the game's
    // first frame, after two full title passes (queries 0 to 3) and the Right hit at query 5.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> presses;  // (query, key)
        std::size_t titlePresents;
        std::vector<int> queries;  // the key codes asked, in order
    } cases[] = {
        {"Left before the first pass: no title shown", {{0, kLeft}}, 0, {kLeft}},
        {"Left and Right both hit: Left ends it, Right is not asked",
         {{2, kLeft}, {2, kRight}},
         1,
         {kLeft, kRight, kLeft}},
        {"Right before the first pass: the game starts unseen, Escape counted there ends it",
         {{0, kRight}, {0, kEscape}},
         0,
         {kLeft, kRight, kEscape}},
        {"Escape on the title does nothing there; the first frame ends on it",
         {{1, kEscape}, {4, kRight}},
         2,
         {kLeft, kRight, kLeft, kRight, kLeft, kRight, kEscape}},
    };
    for (const Case& c : cases) {
        BallshootRun run;
        for (auto [query, key] : c.presses) run.PressAt(query, key);
        EXPECT_EQ(run.Run(), 0) << c.what;
        // The window's two frames come first, then one present for each title pass that got as far
        // as its Present.
        EXPECT_EQ(run.system.presents.size(), 2 + c.titlePresents) << c.what;
        EXPECT_EQ(run.queries, c.queries) << c.what;
    }
}

TEST(TitleScreen, PassesOnlyClearDrawAndPresent) {
    BallshootRun run;
    // Left at query 2 * 5 = 10 is the first query of the sixth pass, so five passes each clear,
    // draw and present.
    const int passes = 5;
    run.PressAt(2 * passes, kLeft);
    // A close request on the title changes nothing.
    run.atQuery[3].push_back({pf::SysEvent::Kind::CloseRequest});
    float ballY = 0;
    std::vector<std::uint32_t> waits;  // the timer's count at its last wait, at every query
    run.onQuery = [&](int, int) {
        waits.push_back(ballshoot::timer->lastWait);
        // Records the ball's y at each query; a value still at 1.0 at the end means no ball update
        // ran on the title.
        ballY = ballshoot::curBall->y;
    };
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.system.presents.size(), 2u + passes);
    for (int i = 2; i < 2 + passes; ++i) {
        const pf::Surface& frame = run.system.presents[i].picture;
        EXPECT_TRUE(Near(frame.At(0, 0), BallshootColours::kTitle));
        // (100, 1) is the first ball's start point, where a drawn ball would show.
        EXPECT_TRUE(Near(frame.At(100, 1), BallshootColours::kTitle))
            << "the first ball is not drawn";
    }
    EXPECT_EQ(ballY, 1.0f) << "nor moved";
    // Two queries for each of the five passes, plus the Left query that ends the run, make 11.
    ASSERT_EQ(waits.size(), 2u * passes + 1);
    EXPECT_EQ(waits, std::vector<std::uint32_t>(waits.size(), 0u))
        << "the title never waits for the timer";
    // Paced by the present alone: passes 16 or 17 ms apart.
    for (int i = 3; i < 2 + passes; ++i) {
        // Each gap is measured between two consecutive title presents, starting from present 2.
        std::uint32_t gap = run.system.presents[i].time - run.system.presents[i - 1].time;
        EXPECT_TRUE(gap == 16 || gap == 17) << gap;
    }
}

TEST(TitleScreen, ASmallTitlePictureLeavesTheRestBlack) {
    BallshootRun run;
    // A 320 x 240 title drawn at (0, 0) covers only the top-left quarter of the 640 x 480 window.
    run.fixture.Write("t.jpg", pf::Surface(320, 240, BallshootColours::kTitle));
    run.PressAt(2, kLeft);
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.system.presents.size(), 3u);
    const pf::Surface& frame = run.system.presents[2].picture;
    EXPECT_TRUE(Near(frame.At(100, 100), BallshootColours::kTitle));
    // (400, 300) lies outside the picture, so the pass's clear leaves it at RGB 0.
    EXPECT_EQ(pf::RgbOf(frame.At(400, 300)), 0u);
}

}  // namespace
