/*
 * Checks the drawing functions pixel by pixel against expected values worked out by hand. Fills
 * are tested on coverage tables and on clipping. One-pixel images test the mask threshold and the
 * alpha blend, with and without a tint. Whole frames test that a white tint and unit-scale
 * filtering change nothing, and that magnified filtering interpolates without dark edges. A soft
 * ball checks a rotated, scaled alpha draw, bad frame indices check that nothing is drawn, and a
 * headless window checks that the window functions keep their state and draw as the surface
 * functions do.
 */
#include "platform/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/images.h"

namespace {

using pf::Argb;

// Opaque black, the background of most tests.
constexpr std::uint32_t kBlack = Argb(255, 0, 0, 0);

using testing_support::OneFrame;

// Every bit is random, alpha included.
pf::Surface RandomFrame(std::mt19937& rng, int w, int h) {
    pf::Surface frame(w, h);
    for (std::uint32_t& p : frame.pixels) p = rng();
    return frame;
}

// Covered pixels of a fill as [left, right] × [top, bottom], inclusive.
struct FillCase {
    float x, y, w, h, sx, sy, rot;
    // Inclusive bounds; right < left and bottom < top mean that nothing is covered.
    int left, top, right, bottom;
};

TEST(Draw, FillRectCoversPixelCentresInsideTheTransformedRectangle) {
    // Pixel centres must fall inside. For {2.4, 2.6, 3.2, 2.8} the centres 2.5 .. 5.5 lie in [2.4,
    // 5.6) and 3.5, 4.5 lie in [2.6, 5.4), so columns 2..5 and rows 3..4 are covered. A 90-degree
    // turn, a mirror and a negative width each cover the stated columns; zero scale and zero width
    // cover none.
    const FillCase cases[] = {
        {0, 0, 10, 10, 1, 1, 0, 0, 0, 9, 9},           {2.5f, 2.5f, 3, 3, 1, 1, 0, 2, 2, 4, 4},
        {2.4f, 2.6f, 3.2f, 2.8f, 1, 1, 0, 2, 3, 5, 4}, {10, 10, 5, 3, 2, 1, 0, 10, 10, 19, 12},
        {20, 20, 10, 5, 1, 1, 90, 15, 20, 19, 29},     {20, 20, 10, 5, -1, 1, 0, 10, 20, 19, 24},
        {20, 20, -5, 3, 1, 1, 0, 15, 20, 19, 22},      {20, 20, 5, 3, 0, 1, 0, 0, 0, -1, -1},
        {20, 20, 0, 3, 1, 1, 0, 0, 0, -1, -1},
    };
    for (const FillCase& c : cases) {
        // Both blend modes must fill alike.
        for (pf::Blend blend : {pf::Blend::Mask, pf::Blend::Alpha}) {
            pf::Surface target(40, 40, kBlack);
            pf::DrawState state;
            state.red = 10, state.green = 20, state.blue = 30;
            state.scaleX = c.sx, state.scaleY = c.sy, state.rotation = c.rot, state.blend = blend;
            pf::FillRectOn(target, state, c.x, c.y, c.w, c.h);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                    ASSERT_EQ(target.At(x, y), inside ? Argb(255, 10, 20, 30) : kBlack)
                        << "fill at " << c.x << "," << c.y << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(Draw, FillRectAndClearClipToTheTarget) {
    // Cleared to 0 first, so the clear's alpha of 255 shows; a fill far beyond the target is cut
    // at its edges.
    pf::Surface target(8, 6, 0);
    pf::DrawState state;
    state.clsRed = 1, state.clsGreen = 2, state.clsBlue = 3;
    pf::ClearOn(target, state);
    for (std::uint32_t p : target.pixels) ASSERT_EQ(p, Argb(255, 1, 2, 3));
    // The default drawing colour is white.
    pf::FillRectOn(target, state, -100, -100, 1000, 1000);
    for (std::uint32_t p : target.pixels) ASSERT_EQ(p, Argb(255, 255, 255, 255));
}

// One frame pixel of colour (200, 100, 50) and the given alpha over (10, 20, 30).
struct BlendCase {
    std::uint8_t alpha, tr, tg, tb;
    // The expected target pixel in mask mode and in alpha mode.
    std::uint32_t mask, blended;
};

TEST(Draw, MaskAndAlphaBlendingGiveExactPixels) {
    const std::uint32_t under = Argb(255, 10, 20, 30);
    // Alpha 127 is below the mask threshold and 128 is above it. Blended red at alpha 1 is
    // Div255(200 + 10 · 254) = Div255(2740) = 11. With tint (128, 64, 255), red 200 becomes
    // Div255(25600) = 100 and green 100 becomes Div255(6400) = 25.
    const BlendCase cases[] = {
        {0, 255, 255, 255, under, under},
        {1, 255, 255, 255, under, Argb(255, 11, 20, 30)},
        {127, 255, 255, 255, under, Argb(255, 105, 60, 40)},
        {128, 255, 255, 255, Argb(255, 200, 100, 50), Argb(255, 105, 60, 40)},
        {200, 255, 255, 255, Argb(255, 200, 100, 50), Argb(255, 159, 83, 46)},
        {255, 255, 255, 255, Argb(255, 200, 100, 50), Argb(255, 200, 100, 50)},
        {127, 128, 64, 255, under, Argb(255, 55, 22, 40)},
        {200, 128, 64, 255, Argb(255, 100, 25, 50), Argb(255, 81, 24, 46)},
        {255, 128, 64, 255, Argb(255, 100, 25, 50), Argb(255, 100, 25, 50)},
        {255, 0, 0, 0, kBlack, kBlack},
    };
    for (const BlendCase& c : cases) {
        // Each case is checked with and without the filtered flag and must give the same pixels.
        for (int flags : {0, static_cast<int>(pf::kFilteredImage)}) {
            const pf::TImage image =
                OneFrame(pf::Surface(1, 1, Argb(c.alpha, 200, 100, 50)), flags);
            pf::DrawState state;
            state.red = c.tr, state.green = c.tg, state.blue = c.tb;
            pf::Surface target(3, 3, under);
            pf::DrawImageOn(target, state, image, 1, 1);
            EXPECT_EQ(target.At(1, 1), c.mask) << "mask, alpha " << int(c.alpha);
            state.blend = pf::Blend::Alpha;
            target = pf::Surface(3, 3, under);
            pf::DrawImageOn(target, state, image, 1, 1);
            EXPECT_EQ(target.At(1, 1), c.blended) << "alpha blend, alpha " << int(c.alpha);
            // The pixels around the drawn one stay as they were.
            EXPECT_EQ(target.At(0, 0), under);
            EXPECT_EQ(target.At(2, 2), under);
        }
    }
}

TEST(Draw, WhiteTintIsTheIdentity) {
    std::mt19937 rng(7);
    pf::Surface frame = RandomFrame(rng, 16, 16);
    // Opaque, so both blend modes must copy each pixel unchanged.
    for (std::uint32_t& p : frame.pixels) p |= 0xFF000000u;  // opaque
    const pf::TImage image = OneFrame(frame);
    for (pf::Blend blend : {pf::Blend::Mask, pf::Blend::Alpha}) {
        pf::DrawState state;
        state.blend = blend;
        pf::Surface target(16, 16, kBlack);
        pf::DrawImageOn(target, state, image, 0, 0);
        EXPECT_EQ(target.pixels, frame.pixels);
    }
}

// With scale ±1 and no rotation a filtered image shows its pixels unchanged,
// whatever the (fractional) position.
TEST(Draw, FilteredImageAtUnitScaleIsExact) {
    std::mt19937 rng(11);
    const pf::Surface frame = RandomFrame(rng, 13, 9);
    const pf::TImage plain = OneFrame(frame, 0, 6, 4);
    const pf::TImage filtered = OneFrame(frame, pf::kFilteredImage, 6, 4);
    for (pf::Blend blend : {pf::Blend::Mask, pf::Blend::Alpha}) {
        for (float sx : {1.0f, -1.0f}) {
            for (float x : {20.0f, 20.3f, 20.7f}) {
                pf::DrawState state;
                // scaleY is −sx, so every case mirrors at least one axis, and the tint is not
                // white.
                state.blend = blend, state.scaleX = sx, state.scaleY = -sx;
                state.red = 90, state.green = 255, state.blue = 170;
                pf::Surface a(40, 30, Argb(255, 5, 6, 7)), b = a;
                pf::DrawImageOn(a, state, plain, x, 15.5f);
                pf::DrawImageOn(b, state, filtered, x, 15.5f);
                EXPECT_EQ(a.pixels, b.pixels) << "scale " << sx << " x " << x;
                // Something must actually be drawn, so that the two results are not equal merely
                // because both are untouched.
                EXPECT_NE(a.pixels, pf::Surface(40, 30, Argb(255, 5, 6, 7)).pixels);
            }
        }
    }
}

TEST(Draw, FilteredUpscaleInterpolatesBetweenPixelCentres) {
    pf::Surface frame(2, 1);
    frame.At(0, 0) = Argb(255, 0, 0, 0);
    frame.At(1, 0) = Argb(255, 255, 255, 255);
    pf::DrawState state;
    state.scaleX = 2;
    pf::Surface target(4, 1, Argb(255, 9, 9, 9));
    pf::DrawImageOn(target, state, OneFrame(frame, pf::kFilteredImage), 0, 0);
    // 64 and 191 are 0.25 · 255 and 0.75 · 255 rounded, a quarter and three quarters of the way
    // from black to white.
    const std::uint32_t expected[] = {0, 64, 191, 255};  // edges clamp to the end pixels
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.At(x, 0), Argb(255, expected[x], expected[x], expected[x])) << x;

    pf::Surface unfiltered(4, 1, Argb(255, 9, 9, 9));
    pf::DrawImageOn(unfiltered, state, OneFrame(frame), 0, 0);
    // Without filtering, each frame pixel becomes two target pixels.
    EXPECT_EQ(unfiltered.pixels, (std::vector<std::uint32_t>{kBlack, kBlack, ~0u, ~0u}));
}

// A white square inside a transparent black border, magnified: the smoothed
// edge must fade the white out, never darken it.
TEST(Draw, FilteredUpscaleHasNoDarkFringe) {
    pf::Surface frame(6, 6, Argb(0, 0, 0, 0));
    for (int j = 2; j < 4; ++j)
        for (int i = 2; i < 4; ++i) frame.At(i, j) = Argb(255, 255, 255, 255);
    const pf::TImage image = OneFrame(frame, pf::kFilteredImage, 3, 3);
    for (float rot : {0.0f, 30.0f}) {
        pf::DrawState state;
        state.scaleX = state.scaleY = 5.5f, state.rotation = rot;
        state.blend = pf::Blend::Alpha;
        pf::Surface green(60, 60, Argb(255, 0, 255, 0));
        pf::DrawImageOn(green, state, image, 30, 30);
        int partial = 0;
        for (std::uint32_t p : green.pixels) {
            const std::uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // White over green, blended by coverage, keeps green at 255 and red equal to blue;
            // transparent black leaking into the colour would pull green down.
            ASSERT_EQ(g, 255u);
            ASSERT_EQ(r, b);
            if (r > 0 && r < 255) ++partial;
        }
        EXPECT_GT(partial, 0) << "edge not smoothed";

        state.blend = pf::Blend::Mask;
        pf::Surface black(60, 60, kBlack);
        pf::DrawImageOn(black, state, image, 30, 30);
        // Mask mode gives only untouched black or solid white, never a partial pixel.
        for (std::uint32_t p : black.pixels) ASSERT_TRUE(p == kBlack || p == ~0u) << std::hex << p;
    }
}

// A 48 × 48 ball with a soft edge, centred on its handle, turned and scaled with
// alpha blending as a game draws it every frame.
TEST(Draw, RotatedScaledAlphaBallDrawsCentredOnItsPosition) {
    pf::Surface frame(48, 48);
    for (int j = 0; j < 48; ++j) {
        for (int i = 0; i < 48; ++i) {
            const double d = std::hypot(i + 0.5 - 24, j + 0.5 - 24);
            // Alpha is 255 up to distance 21.5 from the centre and falls to 0 at 23.5; at d = 23
            // it is 64.
            const double a = std::clamp((23.5 - d) * 128, 0.0, 255.0);
            frame.At(i, j) = Argb(static_cast<std::uint32_t>(a), 250, 40, 40);
        }
    }
    const pf::TImage ball = OneFrame(frame, pf::kDefaultImageFlags, 24, 24);
    const std::uint32_t bg = Argb(255, 0, 0, 90);
    for (float scale : {0.25f, 1.0f, 1.5f}) {
        pf::DrawState state;
        state.blend = pf::Blend::Alpha, state.scaleX = state.scaleY = scale, state.rotation = 37;
        pf::Surface target(160, 160, bg);
        pf::DrawImageOn(target, state, ball, 80, 80);
        // The centre of the ball is opaque, so its colour lands unchanged.
        EXPECT_EQ(target.At(80, 80), Argb(255, 250, 40, 40)) << scale;
        const double radius = 24 * scale;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 160; ++x) {
                // A margin of 1.5 pixels beyond the scaled radius allows for the smoothed edge;
                // nothing outside it may change.
                if (std::hypot(x + 0.5 - 80, y + 0.5 - 80) > radius + 1.5) {
                    ASSERT_EQ(target.At(x, y), bg) << scale << " at " << x << "," << y;
                }
            }
        }

        // A rotation that has grown by whole turns draws the same picture.
        state.rotation = 37 + 360 * 100;
        pf::Surface turned(160, 160, bg);
        pf::DrawImageOn(turned, state, ball, 80, 80);
        EXPECT_EQ(turned.pixels, target.pixels) << scale;
    }
}

TEST(Draw, MissingFramesDrawNothing) {
    pf::TImage noFrames;
    noFrames.width = noFrames.height = 4;
    pf::TImage emptyFrame = OneFrame(pf::Surface(0, 0));
    const pf::TImage good = OneFrame(pf::Surface(2, 2, ~0u));
    const pf::Surface before(8, 8, kBlack);
    pf::DrawState state;
    struct {
        const pf::TImage* image;
        int frame;
    } cases[] = {{&noFrames, 0}, {&emptyFrame, 0}, {&good, 1}, {&good, -1}};
    for (const auto& c : cases) {
        pf::Surface target = before;
        pf::DrawImageOn(target, state, *c.image, 2, 2, c.frame);
        EXPECT_EQ(target.pixels, before.pixels) << "frame " << c.frame;
    }
}

// The window's functions keep the state in the window and draw into its back buffer.
TEST(Draw, WindowFunctionsUseTheWindowState) {
    testing_support::Headless headless(64, 48);
    // A new window starts with the DrawState defaults.
    const pf::DrawState fresh = pf::CurrentDrawState();
    EXPECT_TRUE(fresh.White());
    EXPECT_EQ(fresh.blend, pf::Blend::Mask);
    EXPECT_EQ(fresh.scaleX, 1.0f);
    EXPECT_EQ(fresh.rotation, 0.0f);

    // Out-of-range components are clamped: 300 gives blue 255 here, and −5 gives green 0 below.
    pf::SetClsColor(1, 2, 300);
    pf::ClearScreen();
    EXPECT_EQ(headless.Pixel(5, 5), Argb(255, 1, 2, 255));

    std::mt19937 rng(3);
    const pf::TImage image = OneFrame(RandomFrame(rng, 10, 8), pf::kFilteredImage, 5, 4);
    pf::SetColor(200, -5, 120);
    pf::SetScale(-1.5f, 2);
    pf::SetRotation(20);
    pf::SetBlend(pf::Blend::Alpha);
    pf::DrawImage(image, 30, 20);
    pf::FillRect(2, 2, 3, 3);

    const pf::DrawState& state = pf::CurrentDrawState();
    EXPECT_EQ(state.red, 200);
    EXPECT_EQ(state.green, 0);
    // The final state, replayed through the surface functions onto the cleared colour, must
    // reproduce the back buffer exactly.
    pf::Surface expected(64, 48, Argb(255, 1, 2, 255));
    pf::DrawImageOn(expected, state, image, 30, 20);
    pf::FillRectOn(expected, state, 2, 2, 3, 3);
    EXPECT_EQ(headless.Back().pixels, expected.pixels);
}

}  // namespace
