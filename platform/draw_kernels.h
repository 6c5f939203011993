// The drawing code's row kernels and the one place that picks which form of
// them runs: portable C++, SSE2 or AVX2. The best form the processor has is
// used unless a test or benchmark asks for another, so that the same drawing
// can be checked on every form whatever the processor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw_pixel.h"

namespace pf {

struct Placement;

enum class KernelSet {
    Portable,  // plain C++ everywhere
    Sse2,      // the exact-path rows four pixels at a time
    Avx2,      // and the fill and the bilinear blend eight pixels at a time
};

// The sets this build and processor can run, portable first, the best last.
std::vector<KernelSet> AvailableKernelSets();
// Runs every later drawing on `set`, which must be available.
void UseKernelSet(KernelSet set);
KernelSet CurrentKernelSet();
const char* KernelSetName(KernelSet set);

namespace draw {

// One form of each row kernel. dst and src never overlap; n may be 0.
struct RowKernels {
    // Sets `count` pixels to `colour`.
    void (*fill)(std::uint32_t* to, int count, std::uint32_t colour);
    // Mask mode, white tint: solid pixels (alpha >= 128) copied with alpha 255,
    // the others left as they are.
    void (*maskRow)(std::uint32_t* dst, const std::uint32_t* src, int n);
    // maskRow over a row cleared to `clear`: the others get `clear`.
    void (*maskRowOver)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
    // Alpha mode, white tint: alpha 255 copied, alpha 0 left, the rest blended.
    void (*alphaRow)(std::uint32_t* dst, const std::uint32_t* src, int n);
    // alphaRow over a row cleared to `clear`.
    void (*alphaRowOver)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
    // Premultiplied() of `count` pixels.
    void (*premultiplyRow)(const std::uint32_t* from, std::uint32_t* to, int count);
    // The fixed-point bilinear blend of row y's pixels first .. first + n − 1
    // from a padded premultiplied frame (see draw_bilinear.h).
    void (*bilinearRow)(std::uint32_t* dst, const std::uint32_t* frame, int stride,
                        const Placement& p, int y, int first, int n, Tint tint, bool white);
};

// The kernels in use.
const RowKernels& Kernels();

}  // namespace draw
}  // namespace pf
