#include "platform/draw_exact_rows.h"

#if defined(PF_HAVE_SSE2_KERNELS)

#include <emmintrin.h>

namespace pf::draw::sse2 {

namespace {

// round(x / 255) in each 16-bit lane, x <= 255 · 255.
inline __m128i Div255x8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit lanes (two pixels a register).
inline __m128i SpreadAlpha(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}

// BlendNearest(d, s, white) of two pixels, 16 bits a channel; alpha 255.
inline __m128i BlendWhite2(__m128i s, __m128i d) {
    const __m128i a = SpreadAlpha(s);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, keep)));
}

}  // namespace

void Fill(std::uint32_t* to, int count, std::uint32_t colour) {
    // Four at a time whatever the optimiser does with the plain loop.
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int k = 0;
    for (; k + 4 <= count; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), four);
    if (k < count) portable::Fill(to + k, count - k, colour);
}

// Without reading the target where all four are solid or writing it where none is.
void MaskRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const int solid = _mm_movemask_ps(_mm_castsi128_ps(s));  // the sign bits
        if (solid == 0) continue;
        __m128i* to = reinterpret_cast<__m128i*>(dst + k);
        __m128i out = _mm_or_si128(s, opaque);
        if (solid != 0xF) {
            const __m128i keep = _mm_srai_epi32(s, 31);  // all ones where solid
            out =
                _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, _mm_loadu_si128(to)));
        }
        _mm_storeu_si128(to, out);
    }
    if (k < n) portable::MaskRow(dst + k, src + k, n - k);
}

// Every pixel written, the target never read.
void MaskRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i background = _mm_set1_epi32(static_cast<int>(clear));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i keep = _mm_srai_epi32(s, 31);  // all ones where solid
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, _mm_or_si128(s, opaque)),
                                         _mm_andnot_si128(keep, background));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), out);
    }
    if (k < n) portable::MaskRowOver(dst + k, src + k, n - k, clear);
}

void AlphaRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        __m128i* to = reinterpret_cast<__m128i*>(dst + k);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
            _mm_storeu_si128(to, s);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) != 0xFFFF) {
            // Mixed: the blend gives s where alpha is 255; where it is 0 the
            // pixel stays as it was, alpha included.
            const __m128i d = _mm_loadu_si128(to);
            const __m128i lo = BlendWhite2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = BlendWhite2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi),
                                             _mm_set1_epi32(static_cast<int>(0xFF000000u)));
            const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
            _mm_storeu_si128(to,
                             _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
        }
    }
    if (k < n) portable::AlphaRow(dst + k, src + k, n - k);
}

// The target read only where the source is not opaque.
void AlphaRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), s);
        } else {
            Fill(dst + k, 4, clear);
            AlphaRow(dst + k, src + k, 4);
        }
    }
    if (k < n) portable::AlphaRowOver(dst + k, src + k, n - k, clear);
}

}  // namespace pf::draw::sse2

#endif
