// Building test images by hand.
#pragma once

#include <algorithm>
#include <random>
#include <utility>

#include "platform/image.h"

namespace testing_support {

// An image of one frame with the given flags and handle.
inline pf::TImage OneFrame(pf::Surface frame, int flags = 0, float hx = 0, float hy = 0) {
    pf::TImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.flags = flags;
    image.handle_x = hx;
    image.handle_y = hy;
    image.frames.push_back(std::move(frame));
    return image;
}

// Rows of stretches of 1 to maxRun pixels, each clear (alpha 0), opaque (255)
// or mixed (1 to 254), random colours: what the run-based drawing meets in
// pictures with transparent areas and anti-aliased edges.
inline pf::Surface StretchFrame(std::mt19937& rng, int w, int h, int maxRun) {
    pf::Surface f(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w;) {
            const int end = std::min(w, i + 1 + static_cast<int>(rng() % maxRun));
            const std::uint32_t kind = rng() % 3;
            for (; i < end; ++i) {
                const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
                f.At(i, j) = a << 24 | (rng() & 0xFFFFFFu);
            }
        }
    }
    return f;
}

}  // namespace testing_support
