// Whole-pixel draws: a frame translated by whole pixels or mirrored, without
// scaling or turning, so that every covered pixel shows one frame pixel found
// by stepping along the frame's row.
#pragma once

#include <cstdint>

#include "platform/draw_state.h"
#include "platform/placement.h"
#include "platform/surface.h"

namespace pf::draw {

struct FrameRuns;

// Screen row y of an exact placement shows one frame row, and column x shows
// frame column i0 + step · (x − first).
struct ExactMap {
    int step = 1;  // +1 as stored, −1 mirrored
};

// True, with the map, when `p` is exact over the whole of `target`: the map
// u = u0 ± x, v = v0 ± y is then evaluated without rounding, so whole steps
// of x are whole steps of u.
bool ExactMapOf(const Placement& p, const Surface& target, ExactMap& map);

// Draws `src` placed by `p` in the state's tint and blend mode. With `runs`
// (src's, see draw_cache.h), a white row running forward is drawn run by run:
// opaque runs copied whole, clear ones skipped. With `clear`, the target is
// taken as cleared to *clear first and every pixel of it is written.
void DrawExact(Surface& target, const DrawState& state, const Surface& src, const Placement& p,
               const ExactMap& map, const FrameRuns* runs, const std::uint32_t* clear = nullptr);

}  // namespace pf::draw
