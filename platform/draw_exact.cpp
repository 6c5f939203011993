#include "platform/draw_exact.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw_cache.h"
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
// and blend mode, pixel by pixel: rows that run backwards or are tinted.
void DrawRow(std::uint32_t* to, const std::uint32_t* from, int step, int n, Tint tint, bool white,
             bool alpha) {
    if (white) {  // what the tinted forms below give for white, more cheaply
        for (int k = 0; k < n; ++k) {
            const std::uint32_t s = from[k * step];
            const std::uint32_t a = Channel(s, 24);
            if (!alpha) {
                if (a >= 128) to[k] = s | 0xFF000000u;
            } else if (a == 255) {
                to[k] = s;
            } else if (a != 0) {
                to[k] = BlendNearest(to[k], s, tint);
            }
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

// A white row running forward, frame columns i0 .. i0 + n − 1 of a row whose
// runs are [run, runEnd): `to` and `from` point at column i0's pixels. With
// `clear`, over a row taken as cleared to *clear.
void DrawRunsRow(const RowKernels& k, std::uint32_t* to, const std::uint32_t* from,
                 const std::uint32_t* run, const std::uint32_t* runEnd, int i0, int n, bool alpha,
                 const std::uint32_t* clear) {
    const int i1 = i0 + n;
    int start = 0;
    for (; run != runEnd; ++run) {
        const int end = static_cast<int>(*run >> 2);
        if (end > i0) {
            const int lo = std::max(start, i0), m = std::min(end, i1) - lo;
            std::uint32_t* d = to + (lo - i0);
            const std::uint32_t* s = from + (lo - i0);
            switch (*run & 3) {
                case kClearRun:
                    if (clear != nullptr) k.fill(d, m, *clear);
                    break;
                case kOpaqueRun:
                    std::memcpy(d, s, sizeof(std::uint32_t) * m);
                    break;
                default:
                    if (clear == nullptr) {
                        (alpha ? k.alphaRow : k.maskRow)(d, s, m);
                    } else {
                        (alpha ? k.alphaRowOver : k.maskRowOver)(d, s, m, *clear);
                    }
                    break;
            }
            if (end >= i1) return;
        }
        start = end;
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
               const ExactMap& map, const FrameRuns* runs, const std::uint32_t* clear) {
    const Tint tint{state.red, state.green, state.blue};
    const bool white = state.White();
    const bool alpha = state.blend == Blend::Alpha;
    const bool forward = white && map.step == 1;  // the row kernels serve
    const bool byRuns = forward && runs != nullptr && runs->anyWhole;
    const RowKernels& k = Kernels();
    const auto row = alpha ? k.alphaRow : k.maskRow;
    const auto rowOver = alpha ? k.alphaRowOver : k.maskRowOver;
    // The map is evaluated without rounding (ExactMapOf), so the frame row
    // steps by ±1 from row to row, and the columns are those of the first row.
    int y0 = -1, j0 = 0, i0 = 0;
    const int rowStep = p.dvy > 0 ? 1 : -1;
    auto span = [&](int y, int first, int last) {
        if (y0 < 0) {
            y0 = y;
            j0 = static_cast<int>(FrameV(p, first, y));
            i0 = static_cast<int>(FrameU(p, first, y));
        }
        const int j = j0 + (y - y0) * rowStep;
        std::uint32_t* to = target.Row(y) + first;
        const std::uint32_t* from = src.Row(j) + i0;
        const int n = last - first;
        if (byRuns) {
            const std::uint32_t* all = runs->runs.data();
            DrawRunsRow(k, to, from, all + runs->rowStart[j], all + runs->rowStart[j + 1], i0, n,
                        alpha, clear);
        } else if (forward) {
            if (clear == nullptr) {
                row(to, from, n);
            } else {
                rowOver(to, from, n, *clear);
            }
        } else {
            if (clear != nullptr) k.fill(to, n, *clear);  // still in the cache for the draw
            DrawRow(to, from, map.step, n, tint, white, alpha);
        }
    };
    if (clear == nullptr) {
        ForEachSpan(p, src.width, src.height, target, span);
    } else {
        ForEachSpanClearing(p, src.width, src.height, target, *clear, span);
    }
}

}  // namespace pf::draw
