// Building test images by hand.
#pragma once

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

}  // namespace testing_support
