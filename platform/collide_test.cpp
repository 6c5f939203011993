/*
 * Tests pixel-exact collision against what drawing actually changes. The main test draws each of
 * two random images in red onto its own black buffer and records the changed pixels.
 * ImagesCollideWith must report a hit exactly when the two records share a pixel, in either
 * argument order. Further tests probe a large random picture one pixel at a time, show that bad
 * frames, touching edges and zero scale never collide, and show that ImagesCollide takes its scale
 * from the window's drawing state.
 */
#include "platform/collide.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/draw.h"
#include "tests/support/headless.h"
#include "tests/support/images.h"

namespace {

using pf::Argb;

// The background colour of DrawnMask: any pixel that differs from it after drawing counts as
// covered.
constexpr std::uint32_t kBlack = Argb(255, 0, 0, 0);

using testing_support::OneFrame;

// White pixels of assorted alpha around the solid threshold.
pf::TImage RandomImage(std::mt19937& rng) {
    std::uniform_int_distribution<int> side(1, 16);
    // The alphas straddle the solid threshold: 127 is not solid and 128 is.
    const std::uint32_t alphas[] = {0, 40, 127, 128, 200, 255};
    pf::Surface frame(side(rng), side(rng));
    for (std::uint32_t& p : frame.pixels) p = Argb(alphas[rng() % 6], 255, 255, 255);
    std::uniform_real_distribution<float> unit(0, 1);
    // Half the images get kDefaultImageFlags and half get 0, so both flag sets are exercised.
    const int flags = rng() % 2 ? pf::kDefaultImageFlags : 0;
    // The handle lies at a random point within the frame.
    return OneFrame(frame, flags, frame.width * unit(rng), frame.height * unit(rng));
}

// The pixels that mask-mode drawing changes, in a buffer large enough to hold all of it.
std::vector<bool> DrawnMask(const pf::DrawState& base, const pf::TImage& image, float x, float y) {
    // Frames are at most 16 pixels and scales at most 3, so a drawn image reaches at most about
    // 16·3·√2 ≈ 68 pixels from its position. With positions in [116, 140) that keeps every drawing
    // well inside 256.
    pf::Surface target(256, 256, kBlack);
    pf::DrawState state = base;
    // With a red tint, every written pixel differs from kBlack.
    state.red = 255, state.green = 0, state.blue = 0;
    pf::DrawImageOn(target, state, image, x, y);
    std::vector<bool> drawn(target.pixels.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) drawn[k] = target.pixels[k] != kBlack;
    for (int k = 0; k < 256; ++k) {  // nothing may reach the border, so nothing was clipped
        EXPECT_FALSE(drawn[k] || drawn[255 * 256 + k] || drawn[k * 256] || drawn[k * 256 + 255]);
    }
    return drawn;
}

TEST(Collide, AgreesWithWhatMaskDrawingCovers) {
    // A fixed seed makes every failing trial reproducible by its number.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(0, 1);
    const float scales[] = {1, -1, 2, 0.5f, 1.7f, -0.8f, 3};
    const float rotations[] = {0, 90, 180, 270, -45};
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const pf::TImage a = RandomImage(rng), b = RandomImage(rng);
        pf::DrawState state;
        state.scaleX = scales[rng() % 7];
        // Half the trials scale uniformly; the rest pick the y scale independently.
        state.scaleY = rng() % 2 ? state.scaleX : scales[rng() % 7];
        // Two trials in three take a listed angle; the rest take any angle in [−360, 360).
        state.rotation = rng() % 3 ? rotations[rng() % 5] : 720 * unit(rng) - 360;
        const bool whole = rng() % 2;
        auto position = [&] {
            // The positions lie in [116, 140), close enough that the images often overlap.
            const float p = 128 + 24 * unit(rng) - 12;
            return whole ? std::trunc(p) : p;
        };
        const float ax = position(), ay = position(), bx = position(), by = position();

        const std::vector<bool> da = DrawnMask(state, a, ax, ay), db = DrawnMask(state, b, bx, by);
        bool shared = false;
        for (std::size_t k = 0; k < da.size() && !shared; ++k) shared = da[k] && db[k];
        ASSERT_EQ(pf::ImagesCollideWith(state, a, ax, ay, 0, b, bx, by, 0), shared)
            << "trial " << trial;
        // Collision must not depend on which image comes first.
        ASSERT_EQ(pf::ImagesCollideWith(state, b, bx, by, 0, a, ax, ay, 0), shared);
        ++(shared ? hits : misses);
    }
    // Requiring more than 40 of each outcome in 400 trials shows that the random cases test both
    // answers.
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
}

// A one-pixel probe against a 600 × 600 picture at (200, 0): true exactly where
// the picture's pixel under the probe is solid, never outside the picture.
TEST(Collide, ProbeReadsThePicturePixelUnderIt) {
    std::mt19937 rng(99);
    pf::Surface picture(600, 600);
    for (std::uint32_t& p : picture.pixels) p = rng() % 2 ? Argb(255, 200, 90, 10) : 0;
    const pf::TImage map = OneFrame(picture, pf::kDefaultImageFlags);
    const pf::TImage probe = OneFrame(pf::Surface(1, 1, Argb(255, 255, 0, 0)), 9);
    const pf::DrawState state;
    // The scan runs 4 columns past each side of the picture and 3 rows above and below it,
    // covering positions just outside it.
    for (int y = -3; y < 603; ++y) {
        for (int x = 196; x < 804; ++x) {
            const bool inside = x >= 200 && x < 800 && y >= 0 && y < 600;
            // The picture is drawn at (200, 0), so screen (x, y) reads picture pixel (x − 200, y).
            const bool solid = inside && pf::AlphaOf(picture.At(x - 200, y)) >= 128;
            ASSERT_EQ(pf::ImagesCollideWith(state, probe, x, y, 0, map, 200, 0, 0), solid)
                << x << "," << y;
        }
    }
}

TEST(Collide, InvalidFramesAndTransformsNeverCollide) {
    // An all-ones pixel has alpha 255, so every pixel is solid.
    const pf::TImage solid = OneFrame(pf::Surface(4, 4, ~0u));
    pf::TImage noFrames;
    noFrames.width = noFrames.height = 4;
    pf::DrawState state;
    // Images at (0, 0) and (2, 2) overlap in a 2 × 2 square.
    EXPECT_TRUE(pf::ImagesCollideWith(state, solid, 0, 0, 0, solid, 2, 2, 0));
    // A one-frame image has no frame 1.
    EXPECT_FALSE(pf::ImagesCollideWith(state, solid, 0, 0, 1, solid, 2, 2, 0));
    EXPECT_FALSE(pf::ImagesCollideWith(state, solid, 0, 0, 0, solid, 2, 2, -1));
    EXPECT_FALSE(pf::ImagesCollideWith(state, noFrames, 0, 0, 0, solid, 2, 2, 0));
    // Here the second image covers columns 4 to 7 and the first covers 0 to 3, so no pixel is
    // shared.
    EXPECT_FALSE(pf::ImagesCollideWith(state, solid, 0, 0, 0, solid, 4, 0, 0));  // edges touch
    state.scaleX = 0;
    // A zero scale gives an invalid placement, which is reported as no collision.
    EXPECT_FALSE(pf::ImagesCollideWith(state, solid, 0, 0, 0, solid, 0, 0, 0));
}

// ImagesCollide places both images with the window's current scale.
TEST(Collide, UsesTheCurrentDrawState) {
    testing_support::Headless headless(32, 32);
    const pf::TImage bar = OneFrame(pf::Surface(3, 1, ~0u));  // columns x .. x + 2
    const pf::TImage dot = OneFrame(pf::Surface(1, 1, ~0u));
    EXPECT_TRUE(pf::ImagesCollide(bar, 10, 10, 0, dot, 12, 10, 0));
    pf::SetScale(-1, 1);  // bar covers 8 .. 10, dot 11
    EXPECT_FALSE(pf::ImagesCollide(bar, 10, 10, 0, dot, 12, 10, 0));
    // Column 9 lies within the mirrored bar's columns 8 to 10.
    EXPECT_TRUE(pf::ImagesCollide(bar, 10, 10, 0, dot, 9, 10, 0));
}

}  // namespace
