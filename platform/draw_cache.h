// What drawing derives from a frame's pixels and keeps with it in the image's
// FrameList: the frame's runs of clear, opaque and mixed pixels (the exact
// path copies opaque runs whole and skips clear ones), and its premultiplied
// padded copy (the bilinear path's source). Each is made when a draw first
// needs it and dropped with the rest when the frame is taken for writing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw_bilinear.h"
#include "platform/image.h"
#include "platform/surface.h"

namespace pf::draw {

enum RunKind : std::uint32_t {
    kClearRun = 0,   // alpha 0: drawn by neither blend mode
    kOpaqueRun = 1,  // alpha 255: drawn as it is by both
    kMixedRun = 2,   // anything, left to the row kernels
};

// A clear or opaque stretch shorter than this is kept in a mixed run: the
// row kernels handle a few pixels more cheaply than a run boundary.
constexpr int kMinRun = 8;

// Row j's runs are runs[rowStart[j] .. rowStart[j + 1]), left to right, each
// (end << 2) | kind with `end` the column after the run; together they cover
// the row, and no two neighbours are of the same kind.
struct FrameRuns {
    std::vector<std::uint32_t> rowStart;
    std::vector<std::uint32_t> runs;
    bool anyWhole = false;  // some run is clear or opaque; else the row kernels serve as well
};

void MakeRuns(const Surface& frame, FrameRuns& runs);

// The runs and the padded copy of frame k, made on first use.
const FrameRuns& RunsOf(const FrameList& frames, std::size_t k);
const PaddedFrame& PaddedOf(const FrameList& frames, std::size_t k);

}  // namespace pf::draw

namespace pf {

// Each part is empty until made: MakeRuns always gives rowStart an entry,
// and Pad a stride.
struct FrameDerived {
    draw::FrameRuns runs;
    draw::PaddedFrame padded;
};

}  // namespace pf
