/*
 * Shades each target pixel that a scaled or turned draw covers, using the frame point that the
 * pixel's centre maps back to. ForEachCovered walks the spans reported by ForEachSpan and passes
 * each destination pixel and its (u, v) to a shading lambda. DrawNearest samples the frame pixel
 * containing that point: alpha mode runs it through BlendNearest, and mask mode writes Tinted only
 * when the sample's alpha is at least 128. DrawSmoothedMask uses the same nearest test to decide
 * coverage, but takes its colour from BilinearDouble's premultiplied average, un-premultiplied and
 * tinted.
 */
#include "platform/draw_transformed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/draw_pixel.h"
#include "platform/draw_spans.h"

namespace pf::draw {

namespace {

std::uint32_t Round8(double value) {
    // The negated comparison sends NaN as well as non-positive values to 0. Examples: 127.5 gives
    // 128, 300 gives 255, and −3 gives 0.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint32_t>(value + 0.5);
}

// Calls shade(dst, u, v) for every covered pixel, (u, v) its back-mapped centre.
template <class Shade>
void ForEachCovered(Surface& target, const Placement& p, Shade shade) {
    ForEachSpan(p, p.frameWidth, p.frameHeight, target, [&](int y, int first, int last) {
        std::uint32_t* row = target.Row(y);
        for (int x = first; x < last; ++x) shade(row[x], FrameU(p, x, y), FrameV(p, x, y));
    });
}

std::uint32_t Nearest(const Surface& frame, double u, double v) {
    // Truncation equals floor here because u and v are non-negative; the clamp keeps indices
    // inside the frame even at an exact edge value.
    const int i = std::clamp(static_cast<int>(u), 0, frame.width - 1);
    const int j = std::clamp(static_cast<int>(v), 0, frame.height - 1);
    return frame.At(i, j);
}

// Bilinear on premultiplied colour between pixel centres, clamped at the
// frame's edges, in doubles: alpha in [0, 255], colour premultiplied in [0, 255].
void BilinearDouble(const Surface& frame, double u, double v, double& a, double& r, double& g,
                    double& b) {
    // u, v lie in [0, width) × [0, height) (the pixel is covered), so the
    // floor of u − 0.5 is −1 or its truncation.
    const double fu = u - 0.5, fv = v - 0.5;
    // Example: u = 0.3 gives fu = −0.2, iu = −1 and wu = 0.8, and both columns clamp to 0, so the
    // edge colour is held. u = 2.7 gives iu = 2, wu = 0.2, and columns 2 and 3.
    const double iu = fu < 0 ? -1.0 : std::trunc(fu), iv = fv < 0 ? -1.0 : std::trunc(fv);
    const double wu = fu - iu, wv = fv - iv;
    const int i0 = std::clamp(static_cast<int>(iu), 0, frame.width - 1);
    const int i1 = std::clamp(static_cast<int>(iu) + 1, 0, frame.width - 1);
    const int j0 = std::clamp(static_cast<int>(iv), 0, frame.height - 1);
    const int j1 = std::clamp(static_cast<int>(iv) + 1, 0, frame.height - 1);
    a = r = g = b = 0;
    // Each weight is multiplied by the sample's alpha, so transparent neighbours add no colour and
    // the sum stays premultiplied.
    auto add = [&](int i, int j, double weight) {
        const std::uint32_t s = frame.At(i, j);
        const double wa = weight * Channel(s, 24);
        a += wa;
        r += wa * Channel(s, 16);
        g += wa * Channel(s, 8);
        b += wa * Channel(s, 0);
    };
    add(i0, j0, (1 - wu) * (1 - wv));
    add(i1, j0, wu * (1 - wv));
    add(i0, j1, (1 - wu) * wv);
    add(i1, j1, wu * wv);
    // Dividing the alpha-weighted products by 255 puts premultiplied colour back on the [0, 255]
    // scale that alpha uses.
    r /= 255, g /= 255, b /= 255;
}

}  // namespace

void DrawNearest(Surface& target, const DrawState& state, const Surface& src, const Placement& p) {
    const Tint tint{state.red, state.green, state.blue};
    if (state.blend == Blend::Alpha) {
        ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
            const std::uint32_t s = Nearest(src, u, v);
            // Fully transparent samples leave dst untouched.
            if (Channel(s, 24) != 0) dst = BlendNearest(dst, s, tint);
        });
        return;
    }
    ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
        const std::uint32_t s = Nearest(src, u, v);
        // Mask mode treats alpha of at least 128 as solid and writes the tinted sample, replacing
        // dst outright.
        if (AlphaOf(s) >= 128) dst = Tinted(s, tint);
    });
}

void DrawSmoothedMask(Surface& target, const DrawState& state, const Surface& src,
                      const Placement& p) {
    const std::uint32_t tr = state.red, tg = state.green, tb = state.blue;
    ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
        // This is the same 128 threshold as DrawNearest's mask mode, so smoothing changes colours
        // but never which pixels are drawn.
        if (AlphaOf(Nearest(src, u, v)) < 128) return;
        double a, r, g, b;
        BilinearDouble(src, u, v, a, r, g, b);  // a > 0: the nearest pixel weighs >= 1/4
        // Dividing by alpha recovers straight colour, which is then tinted. Example: r = 100, a =
        // 200, tr = 255 gives 100 · 1.275 = 127.5, rounded to 128.
        const double scale = 255 / a;
        dst = Argb(255, Round8(r * scale * tr / 255), Round8(g * scale * tg / 255),
                   Round8(b * scale * tb / 255));
    });
}

}  // namespace pf::draw
