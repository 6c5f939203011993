// Span walking: the covered columns of every target row of a placed area,
// found by the placement rule, and the same over a target taken as cleared.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/draw_kernels.h"
#include "platform/placement.h"
#include "platform/surface.h"

namespace pf::draw {

// Calls row(y, first, last) for every target row with covered columns
// [first, last), the coverage of a w × h area placed by `p`. A placement
// without rotation covers the same columns in every covered row (its row
// terms in u and v are ± 0), so those are found once.
template <class Row>
void ForEachSpan(const Placement& p, double w, double h, const Surface& target, Row row) {
    const int yEnd = std::min(p.y1, target.height);
    const bool axisAligned = p.duy == 0 && p.dvx == 0;
    bool known = false;
    int first = 0, last = 0;
    for (int y = std::max(p.y0, 0); y < yEnd; ++y) {
        if (axisAligned && known) {
            // The row test of CoveredSpanWithin: v = v0 + y · dvy within [0, h).
            const double v = p.v0 + y * p.dvy;
            if (v >= 0 && v < h) row(y, first, last);
            continue;
        }
        if (!CoveredSpanWithin(p, w, h, y, 0, target.width, first, last)) continue;
        known = true;
        row(y, first, last);
    }
}

// ForEachSpan over a target that is taken as cleared to `clear` first: every
// pixel outside the spans gets `clear`, rows top to bottom, and row(y, first,
// last) must write every pixel of its span.
template <class Row>
void ForEachSpanClearing(const Placement& p, double w, double h, Surface& target,
                         std::uint32_t clear, Row row) {
    const RowKernels& k = Kernels();
    int next = 0;  // rows above it are written
    ForEachSpan(p, w, h, target, [&](int y, int first, int last) {
        for (; next < y; ++next) k.fill(target.Row(next), target.width, clear);
        std::uint32_t* to = target.Row(y);
        k.fill(to, first, clear);
        row(y, first, last);
        k.fill(to + last, target.width - last, clear);
        next = y + 1;
    });
    for (; next < target.height; ++next) k.fill(target.Row(next), target.width, clear);
}

}  // namespace pf::draw
