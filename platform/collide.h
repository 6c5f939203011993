// Pixel-exact collision of two images.
#pragma once

#include "platform/draw_state.h"
#include "platform/image.h"

namespace pf {

// True when the two frames, each placed exactly as drawing would place it with
// the current scale and rotation, share a screen pixel where both are solid
// (alpha >= 128).
bool ImagesCollide(const TImage& a, float ax, float ay, int aFrame, const TImage& b, float bx,
                   float by, int bFrame);
bool ImagesCollideWith(const DrawState& state, const TImage& a, float ax, float ay, int aFrame,
                       const TImage& b, float bx, float by, int bFrame);

}  // namespace pf
