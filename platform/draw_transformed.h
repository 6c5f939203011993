// Scaled or turned draws shaded pixel by pixel in doubles: the nearest frame
// pixel in either blend mode, and mask mode's smoothed colour for filtered
// images. (Source-alpha blending of filtered images has its own fixed-point
// path, draw_bilinear.h.)
#pragma once

#include "platform/draw_state.h"
#include "platform/placement.h"
#include "platform/surface.h"

namespace pf::draw {

// Every covered pixel shows its nearest frame pixel: mask mode draws the
// solid ones tinted and opaque, alpha mode blends them.
void DrawNearest(Surface& target, const DrawState& state, const Surface& src, const Placement& p);

// Mask mode, filtered: whether a pixel is drawn is decided by the nearest
// sample, exactly as collision decides it; the colour is the bilinear blend
// of the four neighbouring pixel centres, premultiplied, then divided by its alpha.
void DrawSmoothedMask(Surface& target, const DrawState& state, const Surface& src,
                      const Placement& p);

}  // namespace pf::draw
