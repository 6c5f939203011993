// What drawing keeps with a frame (its runs and padded copy) against the
// frame's pixels: the runs describe the pixels, and a frame changed after a
// draw is drawn as changed.
#include "platform/draw_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/draw.h"
#include "tests/support/images.h"

namespace {

using pf::Argb;
using testing_support::OneFrame;
using testing_support::StretchFrame;

TEST(DrawCache, RunsCoverEveryRowAndMatchItsPixels) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const pf::Surface f = StretchFrame(rng, 1 + rng() % 90, 1 + rng() % 6, 20);
        pf::draw::FrameRuns runs;
        pf::draw::MakeRuns(f, runs);
        ASSERT_EQ(runs.rowStart.size(), static_cast<std::size_t>(f.height) + 1);
        for (int j = 0; j < f.height; ++j) {
            std::uint32_t start = 0, lastKind = 99;
            for (std::uint32_t r = runs.rowStart[j]; r < runs.rowStart[j + 1]; ++r) {
                const std::uint32_t end = runs.runs[r] >> 2, kind = runs.runs[r] & 3;
                ASSERT_GT(end, start);
                ASSERT_NE(kind, lastKind) << "neighbours of one kind, row " << j;
                if (kind != pf::draw::kMixedRun) {
                    ASSERT_GE(end - start, static_cast<std::uint32_t>(pf::draw::kMinRun));
                }
                for (std::uint32_t i = start; i < end; ++i) {
                    const std::uint32_t a = f.At(static_cast<int>(i), j) >> 24;
                    if (kind == pf::draw::kClearRun) {
                        ASSERT_EQ(a, 0u);
                    } else if (kind == pf::draw::kOpaqueRun) {
                        ASSERT_EQ(a, 255u);
                    }
                }
                start = end, lastKind = kind;
            }
            ASSERT_EQ(start, static_cast<std::uint32_t>(f.width)) << "row " << j;
        }
    }
}

// Draws `image` as each path that keeps data with the frame draws it, each
// onto its own grey target.
std::vector<std::vector<std::uint32_t>> DrawnByEveryPath(const pf::TImage& image) {
    std::vector<std::vector<std::uint32_t>> out;
    for (pf::Blend blend : {pf::Blend::Mask, pf::Blend::Alpha}) {
        for (float scale : {1.0f, 0.7f}) {  // exact (runs), scaled (padded copy when alpha)
            pf::DrawState s;
            s.blend = blend;
            s.scaleX = s.scaleY = scale;
            s.rotation = scale == 1 ? 0.0f : 20.0f;
            pf::Surface target(40, 30, Argb(255, 90, 90, 90));
            pf::DrawImageOn(target, s, image, 3, 2);
            out.emplace_back(target.pixels.begin(), target.pixels.end());
        }
    }
    return out;
}

// The same pixels in an image that has never been drawn.
pf::TImage Fresh(const pf::TImage& image) {
    return OneFrame(image.frames[0], image.flags);
}

TEST(DrawCache, AFrameWrittenAfterADrawIsDrawnAsWritten) {
    std::mt19937 rng(11);
    struct Write {
        const char* what;
        void (*apply)(pf::TImage&, std::mt19937&);
    };
    const Write writes[] = {
        {"a pixel made clear", [](pf::TImage& im, std::mt19937&) { im.frames[0].At(9, 5) = 0; }},
        {"a row made opaque",
         [](pf::TImage& im, std::mt19937&) {
             for (int i = 0; i < 30; ++i) im.frames[0].At(i, 7) = Argb(255, 200, 10, 10);
         }},
        {"every pixel, through a range-for",
         [](pf::TImage& im, std::mt19937& r) {
             for (pf::Surface& f : im.frames) f = StretchFrame(r, f.width, f.height, 20);
         }},
        {"a grab",
         [](pf::TImage& im, std::mt19937& r) {
             pf::GrabImageFrom(StretchFrame(r, 50, 40, 20), im, 4, 3);
         }},
    };
    for (const Write& w : writes) {
        for (int flags : {0, int{pf::kFilteredImage}}) {
            pf::TImage image = OneFrame(StretchFrame(rng, 30, 20, 20), flags);
            // So that every write below changes something.
            image.frames[0].At(9, 5) = Argb(255, 1, 2, 3);
            for (int i = 0; i < 30; ++i) image.frames[0].At(i, 7) = 0;
            DrawnByEveryPath(image);  // makes what the frame keeps
            const pf::TImage copy = image;
            w.apply(image, rng);
            EXPECT_EQ(DrawnByEveryPath(image), DrawnByEveryPath(Fresh(image)))
                << w.what << ", flags " << flags;
            // A copy made before the write keeps drawing the old pixels.
            EXPECT_EQ(DrawnByEveryPath(copy), DrawnByEveryPath(Fresh(copy)))
                << w.what << ", flags " << flags;
            EXPECT_NE(DrawnByEveryPath(copy), DrawnByEveryPath(image)) << w.what;
        }
    }
}

}  // namespace
