// Source-alpha blending of filtered images that are scaled or turned, in
// fixed point.
//
// A covered pixel's back-mapped centre (u, v) (the placement rule's FrameU and
// FrameV) is taken in 1/128 pixel: T = trunc(128 u). Its four neighbouring
// pixel centres are blended with 7-bit weights on premultiplied colour
// (round(alpha · c / 255) per channel), the frame's edge pixels repeated
// outside it; each channel's sum is rounded to 8 bits. That sample s
// (premultiplied, alpha A) is tinted by t and laid over the target:
// c = Div255(s · t) + Div255(dst · (255 − A)), alpha 255; a sample with A = 0
// leaves the pixel as it was.
//
// The portable row kernel is plain integer code on 32-bit lanes, two 8-bit
// channels a lane where they fit, which the compiler vectorises; the AVX2 one
// takes eight pixels at a time with gathers. Both give the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw_pixel.h"
#include "platform/draw_state.h"
#include "platform/placement.h"
#include "platform/surface.h"

namespace pf::draw {

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// The frame premultiplied, with its edge pixels repeated once all around, so
// that the four taps of any covered pixel lie inside it without clamping.
struct PaddedFrame {
    int stride = 0;  // width + 2
    std::vector<std::uint32_t> pixels;
};

void Pad(const Surface& frame, PaddedFrame& padded);

// Draws `src` placed by `p`, `padded` being its padded copy (Pad).
void DrawBilinearAlpha(Surface& target, const DrawState& state, const PaddedFrame& padded,
                       const Surface& src, const Placement& p);

namespace portable {
void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, int count);
void BilinearRow(std::uint32_t* dst, const std::uint32_t* frame, int stride, const Placement& p,
                 int y, int first, int n, Tint tint, bool white);
}  // namespace portable

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PF_HAVE_AVX2_KERNELS 1
namespace avx2 {
// Only to be called where the processor has AVX2.
void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, int count);
void BilinearRow(std::uint32_t* dst, const std::uint32_t* frame, int stride, const Placement& p,
                 int y, int first, int n, Tint tint, bool white);
}  // namespace avx2
#endif

}  // namespace pf::draw
