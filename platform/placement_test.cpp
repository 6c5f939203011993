/*
 * Checks the placement rule against what drawing and span computation produce. CodedImage makes
 * each drawn pixel name the frame pixel it shows, so the table test can check both which screen
 * pixels DrawImageOn covers and which frame pixels land in the corners. Further tests check the
 * exact flag, that broken transforms cover nothing, that CoveredSpan agrees with a per-pixel
 * FrameU/FrameV test over random transforms, and that far positions and huge scales neither
 * overflow nor miss columns.
 */
#include "platform/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/draw.h"

namespace {

// A frame whose every pixel names itself: red = column + 1, green = row + 1.
pf::TImage CodedImage(int w, int h, float hx, float hy) {
    pf::TImage image;
    image.width = w, image.height = h, image.handle_x = hx, image.handle_y = hy;
    image.flags = 0;  // unfiltered: every drawn pixel shows its nearest frame pixel
    pf::Surface frame(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            frame.At(i, j) = pf::Argb(255, static_cast<std::uint32_t>(i + 1),
                                      static_cast<std::uint32_t>(j + 1), 0);
    image.frames.push_back(frame);
    return image;
}

struct PlacementCase {
    const char* name;
    int w, h;
    float hx, hy, x, y, sx, sy, rot;
    int left, top, right, bottom;  // covered screen pixels, inclusive
    int tlI, tlJ, brI, brJ;        // frame pixels shown at (left, top) and (right, bottom)
};

// Worked: for cell mirrored u = 12 − (X + 0.5 − 100) = 111.5 − X, inside [0, 25) for X = 87..111,
// and X = 87 gives u = 24.5, frame column 24. Fraction below half: at x = 10.4 the centre 10.5 of
// pixel 10 maps to u = 0.1, covered; at 10.6 it maps to −0.1, so coverage starts at 11.
const PlacementCase kCases[] = {
    {"cell as stored", 25, 21, 12, 10, 100, 50, 1, 1, 0, 88, 40, 112, 60, 0, 0, 24, 20},
    {"cell mirrored", 25, 21, 12, 10, 100, 50, -1, 1, 0, 87, 40, 111, 60, 24, 0, 0, 20},
    {"cell flipped", 25, 21, 12, 10, 100, 50, 1, -1, 0, 88, 39, 112, 59, 0, 20, 24, 0},
    {"fraction below half", 3, 3, 0, 0, 10.4f, 10.4f, 1, 1, 0, 10, 10, 12, 12, 0, 0, 2, 2},
    {"fraction above half", 3, 3, 0, 0, 10.6f, 10.6f, 1, 1, 0, 11, 11, 13, 13, 0, 0, 2, 2},
    {"scale 2", 4, 4, 0, 0, 10, 10, 2, 2, 0, 10, 10, 17, 17, 0, 0, 3, 3},
    {"scale 2 about handle", 4, 4, 2, 2, 10, 10, 2, 2, 0, 6, 6, 13, 13, 0, 0, 3, 3},
    {"scale 0.5", 4, 4, 0, 0, 10, 10, 0.5f, 0.5f, 0, 10, 10, 11, 11, 1, 1, 3, 3},
    {"rotation 90 clockwise", 4, 2, 0, 0, 10, 10, 1, 1, 90, 8, 10, 9, 13, 0, 1, 3, 0},
    {"rotation 450", 4, 2, 0, 0, 10, 10, 1, 1, 450, 8, 10, 9, 13, 0, 1, 3, 0},
    {"rotation -270", 4, 2, 0, 0, 10, 10, 1, 1, -270, 8, 10, 9, 13, 0, 1, 3, 0},
    {"rotation 180", 4, 2, 0, 0, 10, 10, 1, 1, 180, 6, 8, 9, 9, 3, 1, 0, 0},
    {"rotation 270", 4, 2, 0, 0, 10, 10, 1, 1, 270, 10, 6, 11, 9, 3, 0, 0, 1},
    {"rotation 180 about centre", 25, 21, 12, 10, 100, 50, 1, 1, 180, 87, 39, 111, 59, 24, 20, 0,
     0},
    {"mirror and rotation 90", 4, 2, 0, 0, 10, 10, -1, 1, 90, 8, 6, 9, 9, 3, 1, 0, 0},
};

class PlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTable, DrawCoversExactlyTheRulesPixels) {
    const PlacementCase& c = GetParam();
    // The black background makes any non-black pixel a covered one.
    pf::Surface target(200, 120, pf::Argb(255, 0, 0, 0));
    pf::DrawState state;
    state.scaleX = c.sx, state.scaleY = c.sy, state.rotation = c.rot;
    pf::DrawImageOn(target, state, CodedImage(c.w, c.h, c.hx, c.hy), c.x, c.y);

    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            // Every pixel of the target is checked against the inclusive rectangle, so one stray
            // or missing pixel fails.
            const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            ASSERT_EQ(pf::RgbOf(target.At(x, y)) != 0, inside) << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(pf::RgbOf(target.At(c.left, c.top)), pf::RgbOf(pf::Argb(0, c.tlI + 1, c.tlJ + 1, 0)));
    EXPECT_EQ(pf::RgbOf(target.At(c.right, c.bottom)),
              pf::RgbOf(pf::Argb(0, c.brI + 1, c.brJ + 1, 0)));
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so every other
// character of a case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Placement, PlacementTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// x = 3.5 and a mirror still count as exact, and 720 degrees reduces to 0; a quarter turn or a
// scale of 2 does not.
TEST(Placement, ExactOnlyAtUnitScaleWithoutRotation) {
    EXPECT_TRUE(pf::Place(3.5f, 2, 1, 1, 4, 4, -1, 1, 0).exact);
    EXPECT_TRUE(pf::Place(3, 2, 1, 1, 4, 4, 1, -1, 720).exact);
    EXPECT_FALSE(pf::Place(3, 2, 1, 1, 4, 4, 1, 1, 90).exact);
    EXPECT_FALSE(pf::Place(3, 2, 1, 1, 4, 4, 2, 1, 0).exact);
}

// Each case breaks one input: a zero or negative-zero scale, a NaN or infinite rotation, a NaN
// position, a zero width, an infinite scale, and a scale so small that its reciprocal is enormous.
TEST(Placement, DegenerateTransformsCoverNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct {
        float x, sx, sy, rot;
        int w;
    } cases[] = {{10, 0, 1, 0, 4},   {10, 1, 0, 0, 4},   {10, -0.0f, 1, 0, 4},
                 {10, 1, 1, nan, 4}, {10, 1, 1, inf, 4}, {nan, 1, 1, 0, 4},
                 {10, 1, 1, 0, 0},   {10, inf, 1, 0, 4}, {10, 1e-44f, 1, 0, 4}};
    for (const auto& c : cases) {
        const pf::Placement p = pf::Place(c.x, 10, 0, 0, c.w, 4, c.sx, c.sy, c.rot);
        int first = 0, last = 0;
        for (int y = 0; y < 30; ++y) EXPECT_FALSE(pf::CoveredSpan(p, y, 0, 30, first, last));
    }
}

// Spans are exactly the pixels whose back-mapped centre lies in the frame,
// for any transform, clipped or not.
TEST(Placement, SpansMatchThePerPixelRule) {
    // A fixed seed repeats the same 600 trials, so a failing trial number can be rerun.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0, 1);
    // Half the trials use quarter turns, ratio scales and quarter-pixel positions,
    // whose pixel centres often land exactly on a frame edge.
    auto quarter = [&](float v) { return std::round(v * 4) / 4; };
    const float ratios[] = {1, -1, 2, -4, 0.5f, -0.25f, 1.5f, -3, 4.0f / 3};
    for (int trial = 0; trial < 600; ++trial) {
        const bool edgy = trial % 2 == 0;
        const int w = 1 + static_cast<int>(unit(rng) * 20),
                  h = 1 + static_cast<int>(unit(rng) * 20);
        const float sign = unit(rng) < 0.5f ? -1.0f : 1.0f;
        // About 30% of trials share one scale for both axes.
        float sx = sign * (0.1f + 3 * unit(rng)), sy = unit(rng) < 0.3f ? sx : 0.1f + 3 * unit(rng);
        float rot = 1000 * unit(rng) - 500;
        float x = 50 + 10 * unit(rng), y = 50 + 10 * unit(rng), hx = w * unit(rng),
              hy = h * unit(rng);
        if (edgy) {
            sx = ratios[rng() % 9], sy = ratios[rng() % 9];
            // Rotations are multiples of 90 from −360 to 360.
            rot = 90.0f * static_cast<float>(static_cast<int>(rng() % 9) - 4);
            x = quarter(x), y = quarter(y), hx = quarter(hx), hy = quarter(hy);
        }
        const pf::Placement p = pf::Place(x, y, hx, hy, w, h, sx, sy, rot);
        ASSERT_TRUE(p.valid);
        // Every third trial clips to [40, 60), cutting through the area where frames are placed;
        // the rest clip far wider.
        const int clip0 = trial % 3 == 0 ? 40 : -100, clip1 = trial % 3 == 0 ? 60 : 200;
        for (int y = -20; y < 120; ++y) {
            int expectFirst = INT_MAX, expectLast = INT_MIN, count = 0;
            for (int x = clip0; x < clip1; ++x) {
                // The brute-force answer uses FrameU and FrameV, the same evaluation CoveredSpan
                // narrows with, so the two must agree to the last bit.
                const double u = pf::FrameU(p, x, y), v = pf::FrameV(p, x, y);
                if (u >= 0 && u < w && v >= 0 && v < h) {
                    expectFirst = std::min(expectFirst, x);
                    expectLast = std::max(expectLast, x + 1);
                    ++count;
                }
            }
            int first = 0, last = 0;
            const bool any = pf::CoveredSpan(p, y, clip0, clip1, first, last);
            ASSERT_EQ(any, count > 0) << "trial " << trial << " row " << y;
            if (!any) continue;
            ASSERT_EQ(first, expectFirst) << "trial " << trial << " row " << y;
            ASSERT_EQ(last, expectLast) << "trial " << trial << " row " << y;
            // Equal count and width prove the covered columns form one unbroken run.
            ASSERT_EQ(count, last - first);  // one run per row
        }
    }
}

TEST(Placement, FarPositionsStayEmptyWithoutOverflow) {
    // At 3e30 the box is clamped to ±2^30 instead of overflowing int, and no row near 0 is
    // covered.
    const pf::Placement p = pf::Place(3e30f, -3e30f, 0, 0, 10, 10, 1, 1, 0);
    int first = 0, last = 0;
    for (int y = -5; y < 5; ++y) EXPECT_FALSE(pf::CoveredSpan(p, y, -100, 100, first, last));
    // A scale of 1e30 makes the frame cover every column of the [−100, 100) clip on row 0.
    const pf::Placement huge = pf::Place(0, 0, 5, 5, 10, 10, 1e30f, 1e30f, 30);
    EXPECT_TRUE(pf::CoveredSpan(huge, 0, -100, 100, first, last));
    EXPECT_EQ(first, -100);
    EXPECT_EQ(last, 100);
}

}  // namespace
