/*
 * Makes and caches what drawing derives from each frame: the runs of clear, opaque and mixed
 * pixels (MakeRuns) and the padded premultiplied copy (Pad). Both live in one shared FrameDerived
 * per frame, which DerivedOf creates on first use. RunsOf and PaddedOf build their part only while
 * it is still empty.
 */
#include "platform/draw_cache.h"

#include <memory>

namespace pf::draw {

namespace {

// The kind fits the two low bits of a run word.
std::uint32_t KindOf(std::uint32_t pixel) {
    const std::uint32_t a = pixel >> 24;
    return a == 0 ? kClearRun : a == 255 ? kOpaqueRun : kMixedRun;
}

FrameDerived& DerivedOf(const FrameList& frames, std::size_t k) {
    std::shared_ptr<FrameDerived>& derived = frames.Derived(k);
    // Created on first use, so RunsOf and PaddedOf fill the same record.
    if (!derived) derived = std::make_shared<FrameDerived>();
    return *derived;
}

}  // namespace

void MakeRuns(const Surface& frame, FrameRuns& out) {
    // A leading 0 lets row j's runs be runs[rowStart[j]..rowStart[j+1]); a zero-height frame still
    // gets that one entry, so RunsOf never rebuilds it.
    out.rowStart.assign(1, 0);
    out.runs.clear();
    out.anyWhole = false;
    for (int j = 0; j < frame.height; ++j) {
        const std::uint32_t* row = frame.Row(j);
        const std::size_t first = out.runs.size();
        auto add = [&](std::uint32_t end, std::uint32_t kind) {
            // Merged with its left neighbour when of the same kind.
            if (out.runs.size() > first && (out.runs.back() & 3) == kind) {
                out.runs.back() = end << 2 | kind;
            } else {
                out.runs.push_back(end << 2 | kind);
            }
        };
        int i = 0;
        while (i < frame.width) {
            const std::uint32_t kind = KindOf(row[i]);
            int end = i + 1;
            while (end < frame.width && KindOf(row[end]) == kind) ++end;
            // For example, five opaque pixels (fewer than kMinRun, 8) become mixed, and add merges
            // them into a mixed neighbour.
            const std::uint32_t runKind = end - i < kMinRun ? kMixedRun : kind;
            add(static_cast<std::uint32_t>(end), runKind);
            if (runKind != kMixedRun) out.anyWhole = true;
            i = end;
        }
        out.rowStart.push_back(static_cast<std::uint32_t>(out.runs.size()));
    }
}

const FrameRuns& RunsOf(const FrameList& frames, std::size_t k) {
    FrameDerived& derived = DerivedOf(frames, k);
    // An empty rowStart marks runs not yet made.
    if (derived.runs.rowStart.empty()) MakeRuns(frames[k], derived.runs);
    return derived.runs;
}

const PaddedFrame& PaddedOf(const FrameList& frames, std::size_t k) {
    FrameDerived& derived = DerivedOf(frames, k);
    // Stride 0 marks no padded copy yet.
    if (derived.padded.stride == 0) Pad(frames[k], derived.padded);
    return derived.padded;
}

}  // namespace pf::draw
