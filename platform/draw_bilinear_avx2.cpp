#include "platform/draw_bilinear.h"

#if defined(PF_HAVE_AVX2_KERNELS)

#include <immintrin.h>

// Compiled for AVX2 function by function, so nothing here runs on a
// processor without it unless called.
#define PF_AVX2 __attribute__((target("avx2")))

namespace pf::draw::avx2 {

namespace {

// round(x / 255) of each 16-bit lane, x <= 255 · 255.
PF_AVX2 inline __m256i Div255x16(__m256i x) {
    const __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// A value below 2^16 in both halves of its 32-bit lane.
PF_AVX2 inline __m256i BothHalves(__m256i w) {
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

// Each lane's two channels (16-bit halves) of a column: top · iv + bottom · wv.
PF_AVX2 inline __m256i Down(__m256i top, __m256i bottom, __m256i iv, __m256i wv) {
    return _mm256_add_epi16(_mm256_mullo_epi16(top, iv), _mm256_mullo_epi16(bottom, wv));
}

// (left · iu + right · wu), rounded to 8 bits, for both halves of every lane:
// the halves of left and right side by side, multiplied by the weight pairs
// (iu | wu << 16) and summed. `weightsLo` and `weightsHi` hold each lane's
// pair twice, in the order the unpacking puts the lanes.
PF_AVX2 inline __m256i Across(__m256i left, __m256i right, __m256i weightsLo, __m256i weightsHi) {
    const __m256i round = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), weightsLo);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), weightsHi);
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(lo, round), 2 * kWeightBits),
                              _mm256_srli_epi32(_mm256_add_epi32(hi, round), 2 * kWeightBits));
}

PF_AVX2 inline __m256i Odd(__m256i p) {
    return _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(kEven));
}

PF_AVX2 inline __m256i Even(__m256i p) {
    return _mm256_and_si256(p, _mm256_set1_epi32(kEven));
}

// 128 · FrameU (or FrameV) of eight pixels from x on, truncated: the
// arithmetic of the portable kernel's positions, four doubles a step.
PF_AVX2 inline __m256i Positions(double row, double step, int x) {
    const __m256d scale = _mm256_set1_pd(kWeightOne);
    const __m256d xs =
        _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
    const __m256d xs4 = _mm256_add_pd(xs, _mm256_set1_pd(4));
    const __m256d r = _mm256_set1_pd(row), d = _mm256_set1_pd(step);
    const __m128i lo =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(r, _mm256_mul_pd(xs, d)), scale));
    const __m128i hi =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(r, _mm256_mul_pd(xs4, d)), scale));
    return _mm256_set_m128i(hi, lo);
}

// The pixel pairs (row[index[k]], row[index[k] + 1]) of pixels a, b | c, d.
// Pixels 0, 1, 4, 5 go to one register and 2, 3, 6, 7 to another, so that the
// even and the odd halves of the two are the left and the right taps in pixel order.
PF_AVX2 inline __m256 Pairs(const int* row, const int* index, int a, int b, int c, int d) {
    auto at = [&](int k) { return reinterpret_cast<const __m128i*>(row + index[k]); };
    const __m128i low = _mm_unpacklo_epi64(_mm_loadl_epi64(at(a)), _mm_loadl_epi64(at(b)));
    const __m128i high = _mm_unpacklo_epi64(_mm_loadl_epi64(at(c)), _mm_loadl_epi64(at(d)));
    return _mm256_castsi256_ps(_mm256_set_m128i(high, low));
}

// The bilinear blend of eight covered pixels (all, or those of `lanes`; the
// others read their positions from the last of them and are not stored).
template <bool kAll, bool kWhite>
PF_AVX2 inline void Blend8(std::uint32_t* dst, const std::uint32_t* frame, int stride, __m256i tu,
                           __m256i tv, __m256i lanes, Tint tint) {
    const __m256i half = _mm256_set1_epi32(kWeightOne / 2), low = _mm256_set1_epi32(kWeightOne - 1);
    const __m256i one = _mm256_set1_epi32(kWeightOne), unit = _mm256_set1_epi32(1);
    const int* base = reinterpret_cast<const int*>(frame);
    const __m256i fu = _mm256_sub_epi32(tu, half), fv = _mm256_sub_epi32(tv, half);
    const __m256i wu = _mm256_and_si256(fu, low), wv = _mm256_and_si256(fv, low);
    const __m256i iu = _mm256_sub_epi32(one, wu), iv = _mm256_sub_epi32(one, wv);
    const __m256i at = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_add_epi32(_mm256_srai_epi32(fv, kWeightBits), unit),
                           _mm256_set1_epi32(stride)),
        _mm256_add_epi32(_mm256_srai_epi32(fu, kWeightBits), unit));
    // Each tap pair side by side in one 64-bit load, without a gather's cost.
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
    const __m256 top0 = Pairs(base, index, 0, 1, 4, 5), top1 = Pairs(base, index, 2, 3, 6, 7);
    const __m256 bottom0 = Pairs(base + stride, index, 0, 1, 4, 5);
    const __m256 bottom1 = Pairs(base + stride, index, 2, 3, 6, 7);
    const __m256i tl = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, 0x88));
    const __m256i tr = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, 0xDD));
    const __m256i bl = _mm256_castps_si256(_mm256_shuffle_ps(bottom0, bottom1, 0x88));
    const __m256i br = _mm256_castps_si256(_mm256_shuffle_ps(bottom0, bottom1, 0xDD));
    const __m256i iv2 = BothHalves(iv), wv2 = BothHalves(wv);
    const __m256i weights = _mm256_or_si256(iu, _mm256_slli_epi32(wu, 16));
    const __m256i weightsLo = _mm256_unpacklo_epi32(weights, weights);
    const __m256i weightsHi = _mm256_unpackhi_epi32(weights, weights);
    __m256i sEven = Across(Down(Even(tl), Even(bl), iv2, wv2), Down(Even(tr), Even(br), iv2, wv2),
                           weightsLo, weightsHi);
    __m256i sOdd = Across(Down(Odd(tl), Odd(bl), iv2, wv2), Down(Odd(tr), Odd(br), iv2, wv2),
                          weightsLo, weightsHi);
    if (!kWhite) {  // sEven: b | r << 16, sOdd: g | a << 16
        sEven = Div255x16(_mm256_mullo_epi16(
            sEven, _mm256_set1_epi32(static_cast<int>(tint.blue | tint.red << 16))));
        sOdd = Div255x16(
            _mm256_mullo_epi16(sOdd, _mm256_set1_epi32(static_cast<int>(tint.green | 255u << 16))));
    }
    const __m256i a = _mm256_srli_epi32(sOdd, 16);
    const __m256i keep = BothHalves(_mm256_sub_epi32(_mm256_set1_epi32(255), a));
    const __m256i d = kAll ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst))
                           : _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), lanes);
    const __m256i rb = _mm256_add_epi16(sEven, Div255x16(_mm256_mullo_epi16(Even(d), keep)));
    const __m256i g = _mm256_add_epi16(sOdd, Div255x16(_mm256_mullo_epi16(Odd(d), keep)));
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(rb, _mm256_set1_epi32(-16777216)),
                        _mm256_slli_epi32(_mm256_and_si256(g, _mm256_set1_epi32(0xFF)), 8));
    // Pixels whose sample has alpha 0 are left as they were.
    const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    if (kAll) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_blendv_epi8(out, d, clear));
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), _mm256_andnot_si256(clear, lanes), out);
    }
}

template <bool kWhite>
PF_AVX2 void BlendRow(std::uint32_t* dst, const std::uint32_t* frame, int stride,
                      const Placement& p, int y, int first, int n, Tint tint) {
    const double rowU = p.u0 + y * p.duy, rowV = p.v0 + y * p.dvy;
    const __m256i all = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        Blend8<true, kWhite>(dst + k, frame, stride, Positions(rowU, p.dux, first + k),
                             Positions(rowV, p.dvx, first + k), all, tint);
    }
    if (k < n) {
        // The last pixels, the missing lanes made copies of the last one.
        const __m256i count = _mm256_set1_epi32(n - k);
        const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i lanes = _mm256_cmpgt_epi32(count, index);
        const __m256i clamped =
            _mm256_min_epi32(index, _mm256_sub_epi32(count, _mm256_set1_epi32(1)));
        const __m256i tu = _mm256_permutevar8x32_epi32(Positions(rowU, p.dux, first + k), clamped);
        const __m256i tv = _mm256_permutevar8x32_epi32(Positions(rowV, p.dvx, first + k), clamped);
        Blend8<false, kWhite>(dst + k, frame, stride, tu, tv, lanes, tint);
    }
}

}  // namespace

// Eight pixels at a time: the arithmetic of the portable kernel, two 16-bit
// channels a 32-bit lane.
PF_AVX2 void BilinearRow(std::uint32_t* dst, const std::uint32_t* frame, int stride,
                         const Placement& p, int y, int first, int n, Tint tint, bool white) {
    if (white) {
        BlendRow<true>(dst, frame, stride, p, y, first, n, tint);
    } else {
        BlendRow<false>(dst, frame, stride, p, y, first, n, tint);
    }
}

PF_AVX2 void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i a2 = BothHalves(a);
        const __m256i rb = Div255x16(_mm256_mullo_epi16(Even(p), a2));
        const __m256i g =
            _mm256_and_si256(Div255x16(_mm256_mullo_epi16(Odd(p), a2)), _mm256_set1_epi32(0xFF));
        const __m256i out =
            _mm256_or_si256(_mm256_or_si256(rb, _mm256_slli_epi32(g, 8)), _mm256_slli_epi32(a, 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), out);
    }
    portable::PremultiplyRow(from + i, to + i, count - i);
}

}  // namespace pf::draw::avx2

#endif
