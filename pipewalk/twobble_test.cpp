// The walking figure on small synthetic level pictures.
#include "pipewalk/twobble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pipewalk/globals.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/pipewalk_fixture.h"

namespace {

using pf::vk::kLeft;
using pf::vk::kRight;
using testing_support::PipewalkColours;

// The figure prepared by TWobble::Init over an empty level picture that the test fills.
struct Figure {
    testing_support::PipewalkFixture fixture;
    testing_support::Headless headless{800, 600};

    // Init runs first, then a blank 600 by 600 picture replaces mapImage, so probes hit only what
    // Solid paints.
    Figure() {
        pipewalk::ResetState();
        pipewalk::TWobble::Init();
        pipewalk::mapImage = pf::CreateImage(600, 600, 1, -1);
    }
    ~Figure() { pipewalk::ResetState(); }

    // Makes window pixels [x0, x1) x [y0, y1) of the level solid (clipped to the level).
    void Solid(int x0, int y0, int x1, int y1) {
        // The picture sits at window x 200, so window x becomes picture x − 200; x is clipped to
        // 200..799, y to 0..599, and each pixel is painted opaque grey.
        for (int y = std::max(y0, 0); y < std::min(y1, 600); ++y)
            for (int x = std::max(x0, 200); x < std::min(x1, 800); ++x)
                pipewalk::mapImage->frames[0].At(x - 200, y) = 0xFF808080u;
    }
    void Open(int x, int y) { pipewalk::mapImage->frames[0].At(x - 200, y) = 0; }
    void Press(int key) { headless.system.PressKey(key); }
    void Release(int key) { headless.system.ReleaseKey(key); }
    void Place(int x, int y) {
        pipewalk::figureX = x;
        pipewalk::figureY = y;
    }
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) pipewalk::TWobble::Update();
    }
};

TEST(Figure, BothArrowsOnFlatGroundJumpEvery36Updates) {
    Figure f;
    f.Solid(200, 300, 800, 330);
    f.Place(400, 290);  // at rest: the ground probe on the surface's top row
    f.Press(kLeft);
    f.Press(kRight);
    std::vector<int> jumpStarts, heights;
    // One cycle is 36 updates: the one setting jump to 13, 13 jump steps, 21 falls of 4 from 208
    // to 292, and a climb to 290 leaving lock at 1, which the next update counts to 0 before
    // jumping again.
    for (int u = 0; u < 36 * 3; ++u) {
        std::uint8_t before = pipewalk::jump;
        f.Update();
        if (pipewalk::jump == 13 && before == 0) jumpStarts.push_back(u);
        heights.push_back(pipewalk::figureY);
        if (u == 35) {
            EXPECT_EQ(pipewalk::figureY, 290) << "climbed back to rest";
            EXPECT_EQ(pipewalk::lock, 1);
        }
        if (u == 34) {
            EXPECT_EQ(pipewalk::figureY, 292) << "landing sinks 2 rows in";
        }
    }
    EXPECT_EQ(jumpStarts, (std::vector<int>{0, 36, 72}));
    // After the 280 of the first step, 12 airborne steps each fall 4 and rise 10: 280 − 72 = 208.
    EXPECT_EQ(*std::min_element(heights.begin(), heights.end()), 290 - 82);
    EXPECT_EQ(heights[1], 280) << "the first jump step rises 10";
    EXPECT_EQ(heights[2], 274) << "later ones 6 net";
    EXPECT_EQ(pipewalk::figureX, 400) << "both arrows held: no walking";
}

TEST(Figure, FallsFourAPixelUpdateThenClimbsToTheTopRow) {
    struct Case {
        int top, thickness;
        int rest;  // figureY at rest, or -1 when the band is fallen through
    } cases[] = {
        {300, 30, 290},  // probe lands 2 rows in, the climb lifts it
        {302, 30, 292},  // probe lands exactly on the top row: no climb
        {301, 2, 291},   // a thin band still caught by the probe
        {299, 2, -1},    // the probe steps over a band thinner than 4 rows
    };
    // Each case starts from figureY 0 falling 4 an update, so the ground probe at figureY + 10
    // tests rows 298 then 302: a band on rows 299 and 300 is missed, and 100 updates end at 400.
    for (const Case& c : cases) {
        Figure f;
        f.Solid(200, c.top, 800, c.top + c.thickness);
        f.Update(100);
        if (c.rest < 0) {
            EXPECT_EQ(pipewalk::figureY, 400) << c.top;
            EXPECT_EQ(pipewalk::lock, 2);
        } else {
            // The climb raises figureY while row figureY + 9 is solid: landing at 292 on a top of
            // 300 ends at 290, on a top of 301 at 291.
            EXPECT_EQ(pipewalk::figureY, c.rest) << c.top;
            EXPECT_EQ(pipewalk::lock, 0);
        }
    }
}

TEST(Figure, ClimbLiftsOutOfATallRunInOneUpdate) {
    Figure f;
    f.Solid(200, 300, 800, 330);
    f.Solid(404, 200, 420, 300);  // a wall right of the figure, 100 rows tall
    f.Place(400, 290);
    f.Press(kRight);
    // Walking tests nothing sideways, so the figure steps into the wall's first column.
    f.Update();  // steps into the wall: no sideways test
    EXPECT_EQ(pipewalk::figureX, 404);
    EXPECT_EQ(pipewalk::figureY, 290);
    // The climb loop has no bound: rows 299 up to 200 are wall, so figureY rises 100 in this one
    // update before walking on.
    f.Update();  // the climb lifts it to the wall's top at once, then it walks on
    EXPECT_EQ(pipewalk::figureY, 190);
}

TEST(Figure, BlockedJumpLocksForThirtyUpdates) {
    Figure f;
    f.Solid(200, 300, 800, 330);
    f.Solid(400, 282, 401, 283);  // one solid pixel 8 rows above the reference point
    f.Place(400, 290);
    f.Press(kLeft);
    f.Press(kRight);
    f.Update();
    EXPECT_EQ(pipewalk::jump, 13);
    f.Update();
    // The head probe at figureY − 8 hits row 282, zeroing jump after lock was already set to 30.
    EXPECT_EQ(pipewalk::jump, 0) << "the head test stops it";
    EXPECT_EQ(pipewalk::lock, 30);
    EXPECT_EQ(pipewalk::figureY, 290);
    // 29 updates count lock from 30 to 1; the next brings it to 0 and starts a new jump.
    for (int u = 2; u < 31; ++u) {
        f.Update();
        ASSERT_EQ(pipewalk::jump, 0) << u;
    }
    f.Update();
    EXPECT_EQ(pipewalk::jump, 13) << "next attempt 30 updates later";
}

TEST(Figure, WalkingMovesFourAndCyclesCellsEverySixUpdates) {
    Figure f;
    f.Solid(200, 300, 800, 330);
    f.Place(400, 290);
    f.Press(kRight);
    std::string cells;
    for (int u = 0; u < 20; ++u) {
        f.Update();
        cells += static_cast<char>('0' + pipewalk::frame);
    }
    // frame advances when step passes 5: from step 0 the 6th update shows cell 1, each cell lasts
    // 6 updates, and reaching 3 wraps to 0 at the 18th; step ends at 2.
    EXPECT_EQ(cells, "00000111111222222000");
    EXPECT_EQ(pipewalk::figureX, 400 + 80);
    EXPECT_EQ(pipewalk::dir, 1);
    EXPECT_EQ(pipewalk::step, 2);

    f.Release(kRight);
    f.Update();
    EXPECT_EQ(pipewalk::frame, 0) << "no arrow: cell 0 at once";
    // Only frame is reset without an arrow, so the kept step of 2 makes the first left advance
    // come after 4 updates.
    EXPECT_EQ(pipewalk::step, 2) << "step keeps its count";
    f.Press(kLeft);
    f.Update(3);
    EXPECT_EQ(pipewalk::frame, 0);
    f.Update();
    EXPECT_EQ(pipewalk::frame, 1) << "first advance after 6 - 2 walking updates";
    EXPECT_EQ(pipewalk::dir, -1);
    EXPECT_EQ(pipewalk::figureX, 480 - 16);
}

TEST(Figure, OffTheSidesItFallsWithoutEndAndCannotJump) {
    for (int side : {-1, 1}) {
        Figure f;
        f.Solid(200, 300, 800, 330);
        f.Place(side < 0 ? 204 : 796, 290);
        f.Press(side < 0 ? kLeft : kRight);
        // From 204 two steps of 4 reach 196, and from 796 they reach 804, both outside the
        // picture's x 200..799 where probes never hit.
        f.Update(2);
        EXPECT_EQ(pipewalk::figureX, side < 0 ? 196 : 804);
        int y = pipewalk::figureY;
        f.Release(side < 0 ? kLeft : kRight);
        f.Press(kLeft);
        f.Press(kRight);
        // Each fall sets lock to 2 after the decrement, so lock never reaches 0, both arrows never
        // start a jump, and 200 falls of 4 add 800.
        f.Update(200);
        EXPECT_EQ(pipewalk::figureY, y + 800);
        EXPECT_EQ(pipewalk::jump, 0);
        EXPECT_EQ(pipewalk::lock, 2);
    }
}

TEST(Figure, AHoleUnderTheReferenceColumnDropsIt) {
    Figure f;
    f.Solid(200, 300, 800, 330);
    for (int y = 300; y < 330; ++y) f.Open(400, y);
    f.Place(400, 290);
    f.Update();
    // Only the column under figureX is probed: opening x 400 drops the figure 4 rows, while at x
    // 401 it stands.
    EXPECT_EQ(pipewalk::figureY, 294) << "falls although its body overlaps solid pixels";
    f.Place(401, 290);
    f.Update();
    EXPECT_EQ(pipewalk::figureY, 290);
}

// Positions and probe points wrap at 32 bits; nothing up there collides.
TEST(Figure, PositionsWrapAtTheEdgesOf32Bits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::uint8_t jump;
        int key;
        std::int32_t wantX, wantY;
    } cases[] = {
        {"falls past the largest y", 400, kMax - 3, 0, 0, 400, kMin},
        {"ground probe past the largest y", 400, kMax - 9, 0, 0, 400, kMax - 5},
        {"jumps past the smallest y", 400, kMin + 5, 1, 0, 400, kMax},
        {"walks past the largest x", kMax - 1, 0, 0, kRight, kMin + 2, 4},
        {"walks past the smallest x", kMin + 1, 0, 0, kLeft, kMax - 2, 4},
    };
    // kMax − 3 probes at a wrapped negative row, so it falls and kMax + 1 wraps to kMin; kMax − 9
    // probes at kMax + 1, that is kMin, and falls to kMax − 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure f;
        f.Solid(200, 0, 800, 600);  // solid wherever the level is: only the wrap keeps it off
        f.Place(c.x, c.y);
        // A jump of 1 forces one step: from kMin + 5 the fall gives kMin + 9, the head probe
        // misses, and rising 10 wraps to kMax.
        pipewalk::jump = c.jump;
        if (c.key != 0) f.Press(c.key);
        f.Update();
        EXPECT_EQ(pipewalk::figureX, c.wantX);
        EXPECT_EQ(pipewalk::figureY, c.wantY);
    }
}

TEST(Figure, KeyQueriesFollowTheTableInOrder) {
    struct Case {
        std::vector<bool> answers;  // answers to the queries, in the order asked
        std::vector<int> asked;
        const char* outcome;
    } cases[] = {
        {{true, true}, {kLeft, kRight}, "jump"},
        {{true, false, true}, {kLeft, kRight, kLeft}, "left"},
        {{true, false, false, true}, {kLeft, kRight, kLeft, kRight}, "right"},
        {{true, false, false, false}, {kLeft, kRight, kLeft, kRight}, "none"},
        {{false, true}, {kLeft, kLeft}, "left"},
        {{false, false, true}, {kLeft, kLeft, kRight}, "right"},
        {{false, false, false}, {kLeft, kLeft, kRight}, "none"},
    };
    // Left is asked first; if down, right is asked, and if that is up, left is asked again by the
    // walking branch, so a key changing between queries picks another branch.
    for (const Case& c : cases) {
        Figure f;
        f.Solid(200, 300, 800, 330);
        f.Place(400, 290);
        // Presetting step 2 and frame 1 tells outcomes apart: walking makes step 3 and keeps frame
        // 1, no arrow sets frame 0, a jump changes neither.
        pipewalk::step = 2;
        pipewalk::frame = 1;
        std::vector<int> asked;
        std::size_t next = 0;
        // Before each query is answered, the key it asks about goes down or up.
        f.headless.platform->onKeyQuery = [&](int key) {
            asked.push_back(key);
            // Queries beyond the listed answers find the key up.
            bool held = next < c.answers.size() && c.answers[next++];
            f.headless.system.Push(
                {held ? pf::SysEvent::Kind::KeyDown : pf::SysEvent::Kind::KeyUp, key});
        };
        f.Update();
        std::string outcome = c.outcome;
        EXPECT_EQ(asked, c.asked) << outcome;
        EXPECT_EQ(pipewalk::jump, outcome == "jump" ? 13 : 0) << outcome;
        EXPECT_EQ(pipewalk::figureX, outcome == "left" ? 396 : outcome == "right" ? 404 : 400);
        EXPECT_EQ(pipewalk::dir, outcome == "left" ? -1 : 1) << outcome;
        EXPECT_EQ(pipewalk::step, outcome == "left" || outcome == "right" ? 3 : 2) << outcome;
        EXPECT_EQ(pipewalk::frame, outcome == "none" ? 0 : 1) << outcome;
    }
}

TEST(Figure, DrawnMirroredAboutItsReferenceColumnAndScaleRestored) {
    // The fixture's cells are solid but for their column 0.
    for (int dir : {1, -1}) {
        Figure f;
        f.Place(400, 300);
        pipewalk::dir = dir;
        pf::ClearScreen();
        pipewalk::TWobble::Draw();
        EXPECT_EQ(pf::CurrentDrawState().scaleX, 1.0f);
        EXPECT_EQ(pf::CurrentDrawState().scaleY, 1.0f);
        int first = 800, last = -1, top = 600, bottom = -1;
        const pf::Surface& back = f.headless.Back();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (pf::RgbOf(back.At(x, y)) != 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // With a 25 by 21 cell and handle (12, 10), at x 400 a cell covers 388..412 and, its
        // column 0 blank, lights 389..412; mirrored, the lit span is 387..410, rows 290..310
        // either way.
        EXPECT_EQ(first, dir > 0 ? 400 - 11 : 400 - 13) << dir;
        EXPECT_EQ(last, dir > 0 ? 400 + 12 : 400 + 10) << dir;
        EXPECT_EQ(top, 290);
        EXPECT_EQ(bottom, 310);
    }
}

TEST(Figure, ProbeIsOneOpaquePixelFromTheRedSquare) {
    Figure f;
    const pf::TImage& probe = *pipewalk::probeImage;
    EXPECT_EQ(probe.width, 1);
    EXPECT_EQ(probe.height, 1);
    EXPECT_EQ(probe.frames[0].At(0, 0), 0xFFFF0000u);
    // The handle is half of 25 by 21, rounded down.
    EXPECT_EQ(pipewalk::walkImage->handle_x, 12.0f);
    EXPECT_EQ(pipewalk::walkImage->handle_y, 10.0f);
    // Init cleared away the red square it grabbed from, so the back buffer is black again and the
    // colour white.
    for (std::uint32_t p : f.headless.Back().pixels) ASSERT_EQ(pf::RgbOf(p), 0u);
    EXPECT_TRUE(pf::CurrentDrawState().White());
}

}  // namespace
