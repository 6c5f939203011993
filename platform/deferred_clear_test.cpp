// The window's deferred clear against drawing done at once: random sequences
// of clears, picture draws, fills, text, grabs, presents and reads, through
// the window's functions and, side by side, through the *On forms on a plain
// surface that is cleared when asked. Every read must agree exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "tests/support/images.h"
#include "tests/support/kernels.h"

namespace {

using pf::Argb;
using testing_support::OneFrame;

constexpr int kWidth = 64, kHeight = 48;

// A frame of one kind: opaque, opaque with pure-black holes (masked pictures),
// alpha 0 or 255 only, any alpha, or rows of long clear, opaque and mixed runs.
pf::Surface Frame(std::mt19937& rng, int w, int h, int kind) {
    if (kind == 4) return testing_support::StretchFrame(rng, w, h, 30);
    pf::Surface f(w, h);
    for (std::uint32_t& p : f.pixels) {
        const std::uint32_t rgb = rng() & 0xFFFFFFu;
        switch (kind) {
            case 0:
                p = 0xFF000000u | rgb;
                break;
            case 1:
                p = rng() % 5 == 0 ? 0u : 0xFF000000u | rgb;
                break;
            case 2:
                p = (rng() % 3 == 0 ? 0u : 0xFF000000u) | rgb;
                break;
            default:
                p = (rng() & 0xFF000000u) | rgb;
                break;
        }
    }
    return f;
}

struct Pictures {
    std::vector<pf::TImage> images;
    explicit Pictures(std::mt19937& rng) {
        for (int kind = 0; kind < 5; ++kind) {
            for (int flags : {0, int{pf::kFilteredImage}}) {
                // Window-sized (the full-cover case) and small ones.
                images.push_back(OneFrame(Frame(rng, kWidth, kHeight, kind), flags));
                images.push_back(OneFrame(Frame(rng, 13, 9, kind), flags, 6, 4));
            }
        }
    }
};

void RandomState(std::mt19937& rng, pf::DrawState& s) {
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    s.red = pick(3) == 0 ? static_cast<std::uint8_t>(rng()) : 255;
    s.green = pick(3) == 0 ? static_cast<std::uint8_t>(rng()) : 255;
    s.blue = s.red == 255 && s.green == 255 ? 255 : static_cast<std::uint8_t>(rng());
    s.blend = pick(2) == 0 ? pf::Blend::Mask : pf::Blend::Alpha;
    const float scales[] = {1, 1, 1, -1, 0.75f, 1.5f};
    s.scaleX = scales[pick(6)];
    s.scaleY = pick(4) == 0 ? scales[pick(6)] : 1;
    const float turns[] = {0, 0, 0, 90, 180, 17.5f};
    s.rotation = turns[pick(6)];
}

void Apply(const pf::DrawState& s) {
    pf::SetColor(s.red, s.green, s.blue);
    pf::SetScale(s.scaleX, s.scaleY);
    pf::SetRotation(s.rotation);
    pf::SetBlend(s.blend);
}

class DeferredClear : public testing_support::EveryKernelSet {};

TEST_P(DeferredClear, RandomSequencesMatchDrawingAtOnce) {
    std::mt19937 rng(20261216);
    const Pictures pictures(rng);
    for (int sequence = 0; sequence < 150; ++sequence) {
        testing_support::Headless headless(kWidth, kHeight);
        pf::Surface eager(kWidth, kHeight, Argb(255, 0, 0, 0));
        pf::DrawState state;
        pf::ImageRef grabbed = pf::CreateImage(20, 10, 1, sequence % 2 ? -1 : 0);
        pf::TImage eagerGrab = *grabbed;
        std::string trace;
        for (int step = 0; step < 12; ++step) {
            auto coord = [&](int range) {
                const int choice = static_cast<int>(rng() % 8);
                if (choice == 0) return 0.0f;
                if (choice == 1) return static_cast<float>(range) + 5;  // off the target
                return static_cast<float>(static_cast<int>(rng() % (range + 20)) - 10) +
                       (choice == 2 ? 0.5f : 0.0f);
            };
            const int op = static_cast<int>(rng() % 9);
            trace += std::to_string(op) + " ";
            switch (op) {
                case 0:
                case 1: {  // clear, often twice in a row
                    state.clsRed = static_cast<std::uint8_t>(rng());
                    state.clsGreen = static_cast<std::uint8_t>(rng());
                    state.clsBlue = static_cast<std::uint8_t>(rng());
                    pf::SetClsColor(state.clsRed, state.clsGreen, state.clsBlue);
                    pf::ClearScreen();
                    pf::ClearOn(eager, state);
                    break;
                }
                case 2:
                case 3: {  // a picture at unit scale and no turn: the exact path
                    RandomState(rng, state);
                    state.scaleX = rng() % 3 == 0 ? -1.0f : 1.0f;
                    state.scaleY = 1, state.rotation = 0;
                    const pf::TImage& image = pictures.images[rng() % pictures.images.size()];
                    const float x = rng() % 2 ? 0.0f : coord(kWidth);
                    const float y = rng() % 2 ? 0.0f : coord(kHeight);
                    Apply(state);
                    pf::DrawImage(image, x, y);
                    pf::DrawImageOn(eager, state, image, x, y);
                    break;
                }
                case 4: {  // any transform
                    RandomState(rng, state);
                    const pf::TImage& image = pictures.images[rng() % pictures.images.size()];
                    const float x = coord(kWidth), y = coord(kHeight);
                    Apply(state);
                    pf::DrawImage(image, x, y);
                    pf::DrawImageOn(eager, state, image, x, y);
                    break;
                }
                case 5: {  // a fill, sometimes of the whole target
                    RandomState(rng, state);
                    const bool whole = rng() % 3 == 0;
                    const float x = whole ? 0 : coord(kWidth), y = whole ? 0 : coord(kHeight);
                    const float w = whole ? kWidth : static_cast<float>(rng() % 40) - 5;
                    const float h = whole ? kHeight : static_cast<float>(rng() % 40) - 5;
                    Apply(state);
                    pf::FillRect(x, y, w, h);
                    pf::FillRectOn(eager, state, x, y, w, h);
                    break;
                }
                case 6: {  // text
                    RandomState(rng, state);
                    if (rng() % 2) {
                        state.scaleX = state.scaleY = 1;
                        state.rotation = 0;
                    }
                    const float x = coord(kWidth), y = coord(kHeight);
                    Apply(state);
                    pf::DrawText("Ab 9!", x, y);
                    pf::DrawTextOn(eager, state, "Ab 9!", x, y);
                    break;
                }
                case 7: {  // a grab
                    const int x = static_cast<int>(rng() % 80) - 10;
                    const int y = static_cast<int>(rng() % 60) - 10;
                    pf::GrabImage(*grabbed, x, y);
                    pf::GrabImageFrom(eager, eagerGrab, x, y);
                    ASSERT_EQ(grabbed->frames[0].pixels, eagerGrab.frames[0].pixels) << trace;
                    break;
                }
                default: {  // a present
                    pf::Present(0);
                    ASSERT_FALSE(headless.system.presents.empty());
                    ASSERT_EQ(headless.system.presents.back().picture.pixels, eager.pixels)
                        << trace;
                    break;
                }
            }
            if (rng() % 3 == 0) {
                ASSERT_EQ(headless.Back().pixels, eager.pixels) << trace;
            }
        }
        ASSERT_EQ(headless.Back().pixels, eager.pixels) << trace;
    }
}

// A pending clear outlives a draw that touches nothing and is still seen by
// every reader; the state setters do not write it early.
TEST_P(DeferredClear, PendingClearIsSeenByEveryReader) {
    testing_support::Headless headless(kWidth, kHeight);
    std::mt19937 rng(7);
    const pf::TImage image = OneFrame(Frame(rng, 8, 8, 0));
    pf::SetClsColor(9, 8, 7);
    pf::ClearScreen();
    pf::SetColor(1, 2, 3);
    pf::DrawImage(image, 500, 500);  // off the target
    pf::DrawImage(image, 0, 0, 3);   // no such frame
    EXPECT_TRUE(pf::ScreenForDrawing().clearPending);
    EXPECT_EQ(headless.Pixel(kWidth - 1, kHeight - 1), Argb(255, 9, 8, 7));
    EXPECT_FALSE(pf::ScreenForDrawing().clearPending);

    // On a Graphics of its own, as the benchmarks draw.
    pf::Graphics g;
    g.back = pf::Surface(4, 3, 0);
    g.state.clsRed = 200;
    pf::ClearOn(g);
    EXPECT_EQ(g.back.pixels[0], 0u) << "not written yet";
    g.ResolveClear();
    EXPECT_EQ(g.back.pixels, std::vector<std::uint32_t>(12, Argb(255, 200, 0, 0)));
}

INSTANTIATE_ON_EVERY_KERNEL_SET(DeferredClear);

}  // namespace
