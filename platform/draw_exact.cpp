#include "platform/draw_exact.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_kernels.h"
#include "platform/draw_pixel.h"
#include "platform/draw_spans.h"

namespace pf::draw {

namespace {

// True when a + n is computed without rounding for every whole n with
// |n| <= range: a + n is then a multiple of a's last significant bit that fits
// the 53-bit significand.
bool AddsExactly(double a, double range) {
    if (!std::isfinite(a) || !(range < 1e15)) return false;
    int e = 0;
    std::frexp(std::fabs(a) + range + 1, &e);  // |a + n| < 2^e
    if (e > 53) return false;
    const double scaled = std::ldexp(a, 53 - e);
    return scaled == std::trunc(scaled);
}

// One row of n pixels, frame pixels taken `step` apart, in the state's tint
// and blend mode: the row kernels where the tint is white (the identity) and
// the row runs forward.
void DrawRow(std::uint32_t* to, const std::uint32_t* from, int step, int n, Tint tint, bool white,
             bool alpha) {
    if (white && step == 1) {
        if (alpha) {
            Kernels().alphaRow(to, from, n);
        } else {
            Kernels().maskRow(to, from, n);
        }
        return;
    }
    for (int k = 0; k < n; ++k) {
        const std::uint32_t s = from[k * step];
        if (alpha) {
            if (Channel(s, 24) != 0) to[k] = BlendNearest(to[k], s, tint);
        } else if (Channel(s, 24) >= 128) {
            to[k] = Tinted(s, tint);
        }
    }
}

}  // namespace

bool ExactMapOf(const Placement& p, const Surface& target, ExactMap& map) {
    // A rotation so small that its cosine rounds to 1 is "exact" but still turns.
    if (!p.exact || p.duy != 0 || p.dvx != 0) return false;
    const double range = std::max(target.width, target.height) + 1.0;
    if (!AddsExactly(p.u0, range) || !AddsExactly(p.v0, range)) return false;
    map.step = p.dux > 0 ? 1 : -1;
    return true;
}

void DrawExact(Surface& target, const DrawState& state, const Surface& src, const Placement& p,
               const ExactMap& map, const std::uint32_t* clear) {
    const Tint tint{state.red, state.green, state.blue};
    const bool white = state.White();
    const bool alpha = state.blend == Blend::Alpha;
    auto rowOf = [&](int y, int first, std::uint32_t*& to, const std::uint32_t*& from) {
        const int j = static_cast<int>(FrameV(p, first, y));
        const int i0 = static_cast<int>(FrameU(p, first, y));
        to = target.Row(y) + first;
        from = src.Row(j) + i0;
    };
    if (clear == nullptr) {
        ForEachSpan(p, src.width, src.height, target, [&](int y, int first, int last) {
            std::uint32_t* to;
            const std::uint32_t* from;
            rowOf(y, first, to, from);
            DrawRow(to, from, map.step, last - first, tint, white, alpha);
        });
        return;
    }
    const std::uint32_t background = *clear;
    const RowKernels& k = Kernels();
    ForEachSpanClearing(p, src.width, src.height, target, background,
                        [&](int y, int first, int last) {
                            std::uint32_t* to;
                            const std::uint32_t* from;
                            rowOf(y, first, to, from);
                            const int n = last - first;
                            if (white && map.step == 1) {
                                if (alpha) {
                                    k.alphaRowOver(to, from, n, background);
                                } else {
                                    k.maskRowOver(to, from, n, background);
                                }
                            } else {
                                k.fill(to, n, background);  // still in the cache for the draw
                                DrawRow(to, from, map.step, n, tint, white, alpha);
                            }
                        });
}

}  // namespace pf::draw
