/*
 * Draws filtered pictures with bilinear sampling and alpha blending. Pad premultiplies a frame
 * into a buffer with a one-pixel border that copies the edge pixels outward. This lets the four
 * samples around any position in the frame be read without bounds checks. DrawBilinearAlpha walks
 * the covered spans of the placement and hands each span to the row kernel. For each pixel the
 * kernel computes fixed-point sample positions, weights the four premultiplied neighbours, tints
 * the result unless the colour is white, and blends it over the target.
 */
#include "platform/draw_bilinear.h"

#include <cstring>

#include "platform/draw_kernels.h"
#include "platform/draw_spans.h"

namespace pf::draw {

namespace {

// 128 · FrameU and 128 · FrameV of the pixels first .. first + n − 1 of row y, truncated.
void SamplePositions(const Placement& p, int y, int first, int n, std::int32_t* tu,
                     std::int32_t* tv) {
    // The row's starting position is computed once in double; each pixel then adds x times the
    // per-column step.
    const double rowU = p.u0 + y * p.duy, rowV = p.v0 + y * p.dvy;
    for (int k = 0; k < n; ++k) {
        const double x = first + k;
        tu[k] = static_cast<std::int32_t>((rowU + x * p.dux) * kWeightOne);
        tv[k] = static_cast<std::int32_t>((rowV + x * p.dvx) * kWeightOne);
    }
}

template <bool kWhite>
void BlendRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict frame, int stride,
              const std::int32_t* __restrict tu, const std::int32_t* __restrict tv, int n,
              Tint tint) {
    for (int k = 0; k < n; ++k) {
        // Subtracting half a pixel measures from pixel centres. For example, u = 3.75 gives tu =
        // 480 and fu = 416, which selects column 3 with a weight of 32/128 toward column 4.
        const int fu = tu[k] - kWeightOne / 2, fv = tv[k] - kWeightOne / 2;
        const std::uint32_t wu = fu & (kWeightOne - 1), wv = fv & (kWeightOne - 1);
        const std::uint32_t iu = kWeightOne - wu, iv = kWeightOne - wv;
        // Both indices gain 1 for the padded border. Near the top or left edge, fu >> kWeightBits
        // is −1 and lands on the border copy.
        const int at = ((fv >> kWeightBits) + 1) * stride + (fu >> kWeightBits) + 1;
        const std::uint32_t tl = frame[at], tr = frame[at + 1];
        const std::uint32_t bl = frame[at + stride], br = frame[at + stride + 1];
        // Down the two columns, two channels a lane: each half at most 255 · 128.
        const std::uint32_t leftE = (tl & kEven) * iv + (bl & kEven) * wv;
        const std::uint32_t rightE = (tr & kEven) * iv + (br & kEven) * wv;
        const std::uint32_t leftO = ((tl >> 8) & kEven) * iv + ((bl >> 8) & kEven) * wv;
        const std::uint32_t rightO = ((tr >> 8) & kEven) * iv + ((br >> 8) & kEven) * wv;
        // Across, one channel a lane, rounded to 8 bits.
        auto across = [iu, wu](std::uint32_t left, std::uint32_t right) {
            // left·iu + right·wu is at most 255·128·128, which fits easily in 32 bits. Adding half
            // of 2^14 and shifting by 14 rounds the result to 8 bits.
            return (left * iu + right * wu + (1u << (2 * kWeightBits - 1))) >> (2 * kWeightBits);
        };
        // Even lanes hold blue in the low half and red in the high half; odd lanes hold green and
        // alpha.
        std::uint32_t b = across(leftE & 0xFFFFu, rightE & 0xFFFFu);
        std::uint32_t r = across(leftE >> 16, rightE >> 16);
        std::uint32_t g = across(leftO & 0xFFFFu, rightO & 0xFFFFu);
        const std::uint32_t a = across(leftO >> 16, rightO >> 16);
        // The tint scales the premultiplied colour channels only; alpha is left as sampled.
        if (!kWhite) {
            b = Div255(b * tint.blue), g = Div255(g * tint.green), r = Div255(r * tint.red);
        }
        // This is premultiplied "over": the destination is weighted by 255 − a and the source is
        // added unscaled.
        const std::uint32_t d = dst[k], keep = 255 - a;
        const std::uint32_t rb = ((r << 16) | b) + Div255x2((d & kEven) * keep);
        const std::uint32_t gg = g + Div255(Channel(d, 8) * keep);
        // Fully clear samples leave the destination untouched; every other result is stored fully
        // opaque.
        dst[k] = a == 0 ? d : (0xFF000000u | rb | (gg << 8));
    }
}

}  // namespace

namespace portable {

void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, int count) {
    for (int i = 0; i < count; ++i) to[i] = Premultiplied(from[i]);
}

void BilinearRow(std::uint32_t* dst, const std::uint32_t* frame, int stride, const Placement& p,
                 int y, int first, int n, Tint tint, bool white) {
    // Per-thread scratch buffers grow to the longest row seen and are reused afterwards.
    thread_local std::vector<std::int32_t> tu, tv;
    if (tu.size() < static_cast<std::size_t>(n)) tu.resize(n), tv.resize(n);
    SamplePositions(p, y, first, n, tu.data(), tv.data());
    if (white) {
        BlendRow<true>(dst, frame, stride, tu.data(), tv.data(), n, tint);
    } else {
        BlendRow<false>(dst, frame, stride, tu.data(), tv.data(), n, tint);
    }
}

}  // namespace portable

void Pad(const Surface& frame, PaddedFrame& padded) {
    const int w = frame.width, h = frame.height;
    padded.stride = w + 2;
    // The padded frame has one extra column and one extra row on each side: (w + 2) × (h + 2).
    padded.pixels.resize(static_cast<std::size_t>(w + 2) * (h + 2));
    const RowKernels& k = Kernels();
    for (int j = 0; j < h; ++j) {
        const std::uint32_t* from = frame.Row(j);
        std::uint32_t* to = padded.pixels.data() + static_cast<std::size_t>(j + 1) * padded.stride;
        k.premultiplyRow(from, to + 1, w);
        // Duplicates the first and last real pixels into the row's border columns.
        to[0] = to[1];
        to[w + 1] = to[w];
    }
    const std::size_t rowBytes = sizeof(std::uint32_t) * padded.stride;
    // Copies padded row 1 into row 0 and row h into row h + 1. This runs after the columns are
    // filled, so the corners take the frame's corner pixels.
    std::memcpy(padded.pixels.data(), padded.pixels.data() + padded.stride, rowBytes);
    std::memcpy(padded.pixels.data() + static_cast<std::size_t>(h + 1) * padded.stride,
                padded.pixels.data() + static_cast<std::size_t>(h) * padded.stride, rowBytes);
}

void DrawBilinearAlpha(Surface& target, const DrawState& state, const PaddedFrame& padded,
                       const Surface& src, const Placement& p) {
    const Tint tint{state.red, state.green, state.blue};
    const bool white = state.White();
    const RowKernels& k = Kernels();
    // The spans cover the placed frame; each goes to the row kernel with the padded buffer and its
    // stride.
    ForEachSpan(p, src.width, src.height, target, [&](int y, int first, int last) {
        k.bilinearRow(target.Row(y) + first, padded.pixels.data(), padded.stride, p, y, first,
                      last - first, tint, white);
    });
}

}  // namespace pf::draw
