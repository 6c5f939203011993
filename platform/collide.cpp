#include "platform/collide.h"

#include <algorithm>
#include <cstddef>

#include "platform/draw.h"
#include "platform/placement.h"

namespace pf {

namespace {

// The frame, or nullptr when the index is out of range or the frame is empty.
const Surface* FrameOf(const TImage& image, int frame) {
    if (frame < 0 || frame >= image.FrameCount()) return nullptr;
    const Surface& s = image.frames[static_cast<std::size_t>(frame)];
    if (s.width <= 0 || s.height <= 0 ||
        s.pixels.size() < static_cast<std::size_t>(s.width) * s.height) {
        return nullptr;
    }
    return &s;
}

// Solidity of the nearest frame pixel: the same sample that drawing in mask mode tests.
bool SolidAt(const Surface& frame, const Placement& p, int x, int y) {
    const int i = std::clamp(static_cast<int>(FrameU(p, x, y)), 0, frame.width - 1);
    const int j = std::clamp(static_cast<int>(FrameV(p, x, y)), 0, frame.height - 1);
    return AlphaOf(frame.At(i, j)) >= 128;
}

}  // namespace

bool ImagesCollide(const TImage& a, float ax, float ay, int aFrame, const TImage& b, float bx,
                   float by, int bFrame) {
    return ImagesCollideWith(CurrentDrawState(), a, ax, ay, aFrame, b, bx, by, bFrame);
}

bool ImagesCollideWith(const DrawState& state, const TImage& a, float ax, float ay, int aFrame,
                       const TImage& b, float bx, float by, int bFrame) {
    const Surface* fa = FrameOf(a, aFrame);
    const Surface* fb = FrameOf(b, bFrame);
    if (fa == nullptr || fb == nullptr) return false;
    const Placement pa = Place(ax, ay, a.handle_x, a.handle_y, fa->width, fa->height, state.scaleX,
                               state.scaleY, state.rotation);
    const Placement pb = Place(bx, by, b.handle_x, b.handle_y, fb->width, fb->height, state.scaleX,
                               state.scaleY, state.rotation);
    if (!pa.valid || !pb.valid) return false;

    // Only the intersection of the two boxes can hold a shared pixel.
    const int x0 = std::max(pa.x0, pb.x0), x1 = std::min(pa.x1, pb.x1);
    const int y0 = std::max(pa.y0, pb.y0), y1 = std::min(pa.y1, pb.y1);
    for (int y = y0; y < y1; ++y) {
        int firstA, lastA, first, last;
        if (!CoveredSpan(pa, y, x0, x1, firstA, lastA)) continue;
        if (!CoveredSpan(pb, y, firstA, lastA, first, last)) continue;
        for (int x = first; x < last; ++x) {
            if (SolidAt(*fa, pa, x, y) && SolidAt(*fb, pb, x, y)) return true;
        }
    }
    return false;
}

}  // namespace pf
