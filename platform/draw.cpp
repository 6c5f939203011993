#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/placement.h"
#include "platform/window.h"

namespace pf {

namespace {

std::uint8_t ToChannel(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

constexpr std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFFu;
}

// value / 255, rounded to nearest, for value in [0, 255 · 255]: the same as
// (value + 127) / 255 there, without a division.
constexpr std::uint32_t Div255(std::uint32_t value) {
    const std::uint32_t t = value + 128;
    return (t + (t >> 8)) >> 8;
}

std::uint32_t Round8(double value) {
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint32_t>(value + 0.5);
}

void FillPixels(std::uint32_t* to, int count, std::uint32_t colour) {
    int k = 0;
#if defined(__SSE2__)
    // Four at a time whatever the optimiser does with the plain loop.
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    for (; k + 4 <= count; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), four);
#endif
    for (; k < count; ++k) to[k] = colour;
}

// --- covered spans --------------------------------------------------------------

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
    int next = 0;  // rows above it are written
    ForEachSpan(p, w, h, target, [&](int y, int first, int last) {
        for (; next < y; ++next) FillPixels(target.Row(next), target.width, clear);
        std::uint32_t* to = target.Row(y);
        FillPixels(to, first, clear);
        row(y, first, last);
        FillPixels(to + last, target.width - last, clear);
        next = y + 1;
    });
    for (; next < target.height; ++next) FillPixels(target.Row(next), target.width, clear);
}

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

// --- the exact case: whole-pixel translation or mirror --------------------------

// Screen row y of an exact placement shows frame row `j`, and column x shows
// frame column i0 + step · (x − first): the map is u = u0 ± x, v = v0 ± y,
// evaluated without rounding (checked by AddsExactly), so whole steps of x
// are whole steps of u.
struct ExactMap {
    int step = 1;  // +1 as stored, −1 mirrored
};

bool ExactMapOf(const Placement& p, const Surface& target, ExactMap& map) {
    // A rotation so small that its cosine rounds to 1 is "exact" but still turns.
    if (!p.exact || p.duy != 0 || p.dvx != 0) return false;
    const double range = std::max(target.width, target.height) + 1.0;
    if (!AddsExactly(p.u0, range) || !AddsExactly(p.v0, range)) return false;
    map.step = p.dux > 0 ? 1 : -1;
    return true;
}

// Mask mode, white: solid pixels (alpha >= 128, the sign bit) are copied
// opaque; four at a time where the vector unit is there, without reading the
// target where all four are solid or writing it where none is.
void MaskRowWhite(std::uint32_t* dst, const std::uint32_t* src, int step, int n) {
    int k = 0;
#if defined(__SSE2__)
    if (step == 1) {
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; k + 4 <= n; k += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            const int solid = _mm_movemask_ps(_mm_castsi128_ps(s));
            if (solid == 0) continue;
            __m128i* to = reinterpret_cast<__m128i*>(dst + k);
            __m128i out = _mm_or_si128(s, opaque);
            if (solid != 0xF) {
                const __m128i keep = _mm_srai_epi32(s, 31);  // all ones where solid
                out = _mm_or_si128(_mm_and_si128(keep, out),
                                   _mm_andnot_si128(keep, _mm_loadu_si128(to)));
            }
            _mm_storeu_si128(to, out);
        }
    }
#endif
    for (; k < n; ++k) {
        const std::uint32_t s = src[k * step];
        if (static_cast<std::int32_t>(s) < 0) dst[k] = s | 0xFF000000u;
    }
}

// MaskRowWhite over a row cleared to `clear`: solid pixels copied opaque,
// the others `clear`; every pixel written, the target never read.
void MaskRowWhiteOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i background = _mm_set1_epi32(static_cast<int>(clear));
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i keep = _mm_srai_epi32(s, 31);  // all ones where solid
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, _mm_or_si128(s, opaque)),
                                         _mm_andnot_si128(keep, background));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), out);
    }
#endif
    for (; k < n; ++k) {
        const std::uint32_t s = src[k];
        dst[k] = static_cast<std::int32_t>(s) < 0 ? s | 0xFF000000u : clear;
    }
}

std::uint32_t Tinted(std::uint32_t s, std::uint32_t tr, std::uint32_t tg, std::uint32_t tb) {
    return Argb(255, Div255(Channel(s, 16) * tr), Div255(Channel(s, 8) * tg),
                Div255(Channel(s, 0) * tb));
}

// Source-alpha blending of one (nearest) sample, tinted by (tr, tg, tb).
std::uint32_t BlendNearest(std::uint32_t dst, std::uint32_t s, std::uint32_t tr, std::uint32_t tg,
                           std::uint32_t tb) {
    const std::uint32_t a = Channel(s, 24);
    const std::uint32_t r = Div255(Channel(s, 16) * tr);
    const std::uint32_t g = Div255(Channel(s, 8) * tg);
    const std::uint32_t b = Div255(Channel(s, 0) * tb);
    const std::uint32_t keep = 255 - a;
    return Argb(255, Div255(r * a + Channel(dst, 16) * keep),
                Div255(g * a + Channel(dst, 8) * keep), Div255(b * a + Channel(dst, 0) * keep));
}

#if defined(__SSE2__)

// round(x / 255) in each 16-bit lane, x <= 255 · 255.
inline __m128i Div255x8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit lanes (two pixels a register).
inline __m128i SpreadAlpha(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}

// BlendNearest(d, s, 255, 255, 255) of two pixels, 16 bits a channel; alpha 255.
inline __m128i BlendWhite2(__m128i s, __m128i d) {
    const __m128i a = SpreadAlpha(s);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, keep)));
}

#endif

// Alpha mode, white: opaque pixels are copied, clear ones skipped, the rest
// blended; four at a time where the vector unit is there.
void AlphaRowWhite(std::uint32_t* dst, const std::uint32_t* src, int step, int n) {
    int k = 0;
#if defined(__SSE2__)
    if (step == 1) {
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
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
                const __m128i lo =
                    BlendWhite2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
                const __m128i hi =
                    BlendWhite2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
                const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi),
                                                 _mm_set1_epi32(static_cast<int>(0xFF000000u)));
                const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
                _mm_storeu_si128(
                    to, _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
            }
        }
    }
#endif
    for (; k < n; ++k) {
        const std::uint32_t s = src[k * step];
        const std::uint32_t a = Channel(s, 24);
        if (a == 255) {
            dst[k] = s;
        } else if (a != 0) {
            dst[k] = BlendNearest(dst[k], s, 255, 255, 255);
        }
    }
}

// AlphaRowWhite over a row cleared to `clear`: every pixel written, the
// target read only where the source is not opaque.
void AlphaRowWhiteOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), s);
        } else {
            FillPixels(dst + k, 4, clear);
            AlphaRowWhite(dst + k, src + k, 1, 4);
        }
    }
#endif
    FillPixels(dst + k, n - k, clear);
    AlphaRowWhite(dst + k, src + k, 1, n - k);
}

// With `clear`, the target is taken as cleared to *clear first and every
// pixel of it is written.
void DrawExact(Surface& target, const DrawState& state, const Surface& src, const Placement& p,
               const ExactMap& map, const std::uint32_t* clear = nullptr) {
    const std::uint32_t tr = state.red, tg = state.green, tb = state.blue;
    const bool white = state.White();
    const bool alpha = state.blend == Blend::Alpha;
    auto drawRow = [&](std::uint32_t* to, const std::uint32_t* from, int step, int n) {
        if (white) {
            if (alpha) {
                AlphaRowWhite(to, from, step, n);
            } else {
                MaskRowWhite(to, from, step, n);
            }
        } else if (alpha) {
            for (int k = 0; k < n; ++k) {
                const std::uint32_t s = from[k * step];
                if (Channel(s, 24) != 0) to[k] = BlendNearest(to[k], s, tr, tg, tb);
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const std::uint32_t s = from[k * step];
                if (Channel(s, 24) >= 128) to[k] = Tinted(s, tr, tg, tb);
            }
        }
    };
    auto span = [&](int y, int first, int last, auto&& draw) {
        const int j = static_cast<int>(FrameV(p, first, y));
        const int i0 = static_cast<int>(FrameU(p, first, y));
        draw(target.Row(y) + first, src.Row(j) + i0, map.step, last - first);
    };
    if (clear == nullptr) {
        ForEachSpan(p, src.width, src.height, target,
                    [&](int y, int first, int last) { span(y, first, last, drawRow); });
        return;
    }
    const std::uint32_t background = *clear;
    ForEachSpanClearing(
        p, src.width, src.height, target, background, [&](int y, int first, int last) {
            span(y, first, last,
                 [&](std::uint32_t* to, const std::uint32_t* from, int step, int n) {
                     if (white && step == 1) {
                         if (alpha) {
                             AlphaRowWhiteOver(to, from, n, background);
                         } else {
                             MaskRowWhiteOver(to, from, n, background);
                         }
                     } else {
                         FillPixels(to, n, background);  // still in the cache for the draw
                         drawRow(to, from, step, n);
                     }
                 });
        });
}

// --- transformed draws ----------------------------------------------------------

// Calls shade(dst, u, v) for every covered pixel, (u, v) its back-mapped centre.
template <class Shade>
void ForEachCovered(Surface& target, const Placement& p, Shade shade) {
    ForEachSpan(p, p.frameWidth, p.frameHeight, target, [&](int y, int first, int last) {
        std::uint32_t* row = target.Row(y);
        for (int x = first; x < last; ++x) shade(row[x], FrameU(p, x, y), FrameV(p, x, y));
    });
}

std::uint32_t Nearest(const Surface& frame, double u, double v) {
    const int i = std::clamp(static_cast<int>(u), 0, frame.width - 1);
    const int j = std::clamp(static_cast<int>(v), 0, frame.height - 1);
    return frame.At(i, j);
}

// Bilinear on premultiplied colour between pixel centres, clamped at the
// frame's edges, in doubles: alpha in [0, 255], colour premultiplied in
// [0, 255]. Mask mode uses it to smooth the colour of the pixels it draws.
void BilinearDouble(const Surface& frame, double u, double v, double& a, double& r, double& g,
                    double& b) {
    // u, v lie in [0, width) × [0, height) (the pixel is covered), so the
    // floor of u − 0.5 is −1 or its truncation.
    const double fu = u - 0.5, fv = v - 0.5;
    const double iu = fu < 0 ? -1.0 : std::trunc(fu), iv = fv < 0 ? -1.0 : std::trunc(fv);
    const double wu = fu - iu, wv = fv - iv;
    const int i0 = std::clamp(static_cast<int>(iu), 0, frame.width - 1);
    const int i1 = std::clamp(static_cast<int>(iu) + 1, 0, frame.width - 1);
    const int j0 = std::clamp(static_cast<int>(iv), 0, frame.height - 1);
    const int j1 = std::clamp(static_cast<int>(iv) + 1, 0, frame.height - 1);
    a = r = g = b = 0;
    auto add = [&](int i, int j, double weight) {
        const std::uint32_t s = frame.At(i, j);
        const double wa = weight * Channel(s, 24);
        a += wa;
        r += wa * Channel(s, 16);
        g += wa * Channel(s, 8);
        b += wa * Channel(s, 0);
    };
    add(i0, j0, (1 - wu) * (1 - wv));
    add(i1, j0, wu * (1 - wv));
    add(i0, j1, (1 - wu) * wv);
    add(i1, j1, wu * wv);
    r /= 255, g /= 255, b /= 255;
}

// --- source-alpha bilinear in fixed point ---------------------------------------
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
// channels a lane where they fit, which the compiler vectorises; processors
// with AVX2 run an intrinsic version, eight pixels at a time with gathers.
// Both give the same pixels.

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr std::uint32_t kEven = 0x00FF00FFu;  // b and r, or g and a after >> 8

// round(x / 255) of both 16-bit halves, each <= 255 · 255.
constexpr std::uint32_t Div255x2(std::uint32_t x) {
    const std::uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & kEven)) >> 8) & kEven;
}

constexpr std::uint32_t Premultiplied(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    return Div255x2((p & kEven) * a) | (Div255(Channel(p, 8) * a) << 8) | (a << 24);
}

// The frame premultiplied, with its edge pixels repeated once all around, so
// that the four taps of any covered pixel lie inside it without clamping.
struct PaddedFrame {
    int stride = 0;  // width + 2
    std::vector<std::uint32_t> pixels;
};

// 128 · FrameU and 128 · FrameV of the pixels first .. first + n − 1 of row y, truncated.
void SamplePositions(const Placement& p, int y, int first, int n, std::int32_t* tu,
                     std::int32_t* tv) {
    const double rowU = p.u0 + y * p.duy, rowV = p.v0 + y * p.dvy;
    for (int k = 0; k < n; ++k) {
        const double x = first + k;
        tu[k] = static_cast<std::int32_t>((rowU + x * p.dux) * kWeightOne);
        tv[k] = static_cast<std::int32_t>((rowV + x * p.dvx) * kWeightOne);
    }
}

struct Tint {
    std::uint32_t red = 255, green = 255, blue = 255;
};

template <bool kWhite>
void BlendBilinearRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict frame,
                      int stride, const std::int32_t* __restrict tu,
                      const std::int32_t* __restrict tv, int n, Tint tint) {
    for (int k = 0; k < n; ++k) {
        const int fu = tu[k] - kWeightOne / 2, fv = tv[k] - kWeightOne / 2;
        const std::uint32_t wu = fu & (kWeightOne - 1), wv = fv & (kWeightOne - 1);
        const std::uint32_t iu = kWeightOne - wu, iv = kWeightOne - wv;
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
            return (left * iu + right * wu + (1u << (2 * kWeightBits - 1))) >> (2 * kWeightBits);
        };
        std::uint32_t b = across(leftE & 0xFFFFu, rightE & 0xFFFFu);
        std::uint32_t r = across(leftE >> 16, rightE >> 16);
        std::uint32_t g = across(leftO & 0xFFFFu, rightO & 0xFFFFu);
        const std::uint32_t a = across(leftO >> 16, rightO >> 16);
        if (!kWhite) {
            b = Div255(b * tint.blue), g = Div255(g * tint.green), r = Div255(r * tint.red);
        }
        const std::uint32_t d = dst[k], keep = 255 - a;
        const std::uint32_t rb = ((r << 16) | b) + Div255x2((d & kEven) * keep);
        const std::uint32_t gg = g + Div255(Channel(d, 8) * keep);
        dst[k] = a == 0 ? d : (0xFF000000u | rb | (gg << 8));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PF_HAVE_AVX2_KERNEL 1

#define PF_AVX2 __attribute__((target("avx2")))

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
// arithmetic of SamplePositions, four doubles a step.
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

// The bilinear blend of eight covered pixels (all, or those of `lanes`; the
// others read their positions from the last of them and are not stored).
template <bool kAll>
PF_AVX2 inline void Blend8(std::uint32_t* dst, const std::uint32_t* frame, int stride, __m256i tu,
                           __m256i tv, __m256i lanes, Tint tint, bool white) {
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
    const __m256i tl = _mm256_i32gather_epi32(base, at, 4);
    const __m256i tr = _mm256_i32gather_epi32(base + 1, at, 4);
    const __m256i bl = _mm256_i32gather_epi32(base + stride, at, 4);
    const __m256i br = _mm256_i32gather_epi32(base + stride + 1, at, 4);
    const __m256i iv2 = BothHalves(iv), wv2 = BothHalves(wv);
    const __m256i weights = _mm256_or_si256(iu, _mm256_slli_epi32(wu, 16));
    const __m256i weightsLo = _mm256_unpacklo_epi32(weights, weights);
    const __m256i weightsHi = _mm256_unpackhi_epi32(weights, weights);
    __m256i sEven = Across(Down(Even(tl), Even(bl), iv2, wv2), Down(Even(tr), Even(br), iv2, wv2),
                           weightsLo, weightsHi);
    __m256i sOdd = Across(Down(Odd(tl), Odd(bl), iv2, wv2), Down(Odd(tr), Odd(br), iv2, wv2),
                          weightsLo, weightsHi);
    if (!white) {  // sEven: b | r << 16, sOdd: g | a << 16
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

// The bilinear blend of row y's pixels first .. first + n − 1, eight at a time,
// for processors with AVX2: the same arithmetic as SamplePositions and
// BlendBilinearRow, two 16-bit channels a 32-bit lane.
PF_AVX2 void BlendBilinearRowAvx2(std::uint32_t* dst, const std::uint32_t* frame, int stride,
                                  const Placement& p, int y, int first, int n, Tint tint,
                                  bool white) {
    const double rowU = p.u0 + y * p.duy, rowV = p.v0 + y * p.dvy;
    const __m256i all = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        Blend8<true>(dst + k, frame, stride, Positions(rowU, p.dux, first + k),
                     Positions(rowV, p.dvx, first + k), all, tint, white);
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
        Blend8<false>(dst + k, frame, stride, tu, tv, lanes, tint, white);
    }
}

// Premultiplied() of the first count − count % 8 pixels; returns how many.
PF_AVX2 int PremultiplyRowAvx2(const std::uint32_t* from, std::uint32_t* to, int count) {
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
    return i;
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

#endif

// The premultiplied copy of `count` pixels.
void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, int count) {
    int i = 0;
#if defined(PF_HAVE_AVX2_KERNEL)
    if (HasAvx2()) i = PremultiplyRowAvx2(from, to, count);
#endif
    for (; i < count; ++i) to[i] = Premultiplied(from[i]);
}

void Pad(const Surface& frame, PaddedFrame& padded) {
    const int w = frame.width, h = frame.height;
    padded.stride = w + 2;
    padded.pixels.resize(static_cast<std::size_t>(w + 2) * (h + 2));
    for (int j = 0; j < h; ++j) {
        const std::uint32_t* from = frame.Row(j);
        std::uint32_t* to = padded.pixels.data() + static_cast<std::size_t>(j + 1) * padded.stride;
        PremultiplyRow(from, to + 1, w);
        to[0] = to[1];
        to[w + 1] = to[w];
    }
    const std::size_t rowBytes = sizeof(std::uint32_t) * padded.stride;
    std::memcpy(padded.pixels.data(), padded.pixels.data() + padded.stride, rowBytes);
    std::memcpy(padded.pixels.data() + static_cast<std::size_t>(h + 1) * padded.stride,
                padded.pixels.data() + static_cast<std::size_t>(h) * padded.stride, rowBytes);
}

void DrawBilinearAlpha(Surface& target, const DrawState& state, const Surface& src,
                       const Placement& p) {
    thread_local PaddedFrame padded;
    thread_local std::vector<std::int32_t> tu, tv;
    Pad(src, padded);
    const Tint tint{state.red, state.green, state.blue};
    const bool white = state.White();
    ForEachSpan(p, src.width, src.height, target, [&](int y, int first, int last) {
        const int n = last - first;
        std::uint32_t* row = target.Row(y) + first;
#if defined(PF_HAVE_AVX2_KERNEL)
        if (HasAvx2()) {
            BlendBilinearRowAvx2(row, padded.pixels.data(), padded.stride, p, y, first, n, tint,
                                 white);
            return;
        }
#endif
        if (tu.size() < static_cast<std::size_t>(n)) tu.resize(n), tv.resize(n);
        SamplePositions(p, y, first, n, tu.data(), tv.data());
        if (white) {
            BlendBilinearRow<true>(row, padded.pixels.data(), padded.stride, tu.data(), tv.data(),
                                   n, tint);
        } else {
            BlendBilinearRow<false>(row, padded.pixels.data(), padded.stride, tu.data(), tv.data(),
                                    n, tint);
        }
    });
}

}  // namespace

void SetColor(int red, int green, int blue) {
    DrawState& state = ScreenForDrawing().state;
    state.red = ToChannel(red), state.green = ToChannel(green), state.blue = ToChannel(blue);
}

void SetClsColor(int red, int green, int blue) {
    DrawState& state = ScreenForDrawing().state;
    state.clsRed = ToChannel(red), state.clsGreen = ToChannel(green),
    state.clsBlue = ToChannel(blue);
}

void SetScale(float x, float y) {
    DrawState& state = ScreenForDrawing().state;
    state.scaleX = x;
    state.scaleY = y;
}

void SetRotation(float degrees) {
    ScreenForDrawing().state.rotation = degrees;
}

void SetBlend(Blend mode) {
    ScreenForDrawing().state.blend = mode;
}

DrawState& CurrentDrawState() {
    return ScreenForDrawing().state;
}

void ClearScreen() {
    ClearOn(ScreenForDrawing());
}

void FillRect(float x, float y, float width, float height) {
    FillRectOn(ScreenForDrawing(), x, y, width, height);
}

void DrawImage(const TImage& image, float x, float y, int frame) {
    DrawImageOn(ScreenForDrawing(), image, x, y, frame);
}

void ClearOn(Surface& target, const DrawState& state) {
    FillPixels(target.pixels.data(), static_cast<int>(target.pixels.size()),
               Argb(255, state.clsRed, state.clsGreen, state.clsBlue));
}

void FillRectOn(Surface& target, const DrawState& state, float x, float y, float width,
                float height) {
    // The drawing colour has full alpha, so the fill is opaque in either blend mode.
    const std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    const Placement p = PlaceRect(x, y, width, height, state.scaleX, state.scaleY, state.rotation);
    ForEachSpan(p, std::fabs(width), std::fabs(height), target, [&](int row, int first, int last) {
        FillPixels(target.Row(row) + first, last - first, colour);
    });
}

namespace {

// DrawImageOn; with `clear`, over the target taken as cleared to *clear first.
// Returns whether that clear has been written: false when the draw touches
// nothing, which leaves it pending.
bool DrawImageClearing(Surface& target, const DrawState& state, const TImage& image, float x,
                       float y, int frame, const std::uint32_t* clear) {
    if (frame < 0 || frame >= image.FrameCount()) return false;
    const Surface& src = image.frames[static_cast<std::size_t>(frame)];
    if (src.width <= 0 || src.height <= 0 ||
        src.pixels.size() < static_cast<std::size_t>(src.width) * src.height) {
        return false;
    }
    const Placement p = Place(x, y, image.handle_x, image.handle_y, src.width, src.height,
                              state.scaleX, state.scaleY, state.rotation);
    if (!p.valid) return false;
    if (p.x1 <= 0 || p.y1 <= 0 || p.x0 >= target.width || p.y0 >= target.height) return false;
    const bool bilinear = image.Filtered() && !p.exact;

    // Unfiltered or untransformed: every covered pixel shows its nearest frame pixel.
    ExactMap map;
    if (!bilinear && ExactMapOf(p, target, map)) {
        DrawExact(target, state, src, p, map, clear);
        return true;
    }
    if (clear != nullptr) {
        FillPixels(target.pixels.data(), static_cast<int>(target.pixels.size()), *clear);
    }
    const std::uint32_t tr = state.red, tg = state.green, tb = state.blue;

    if (state.blend == Blend::Alpha) {
        if (bilinear) {
            DrawBilinearAlpha(target, state, src, p);
        } else {
            ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
                const std::uint32_t s = Nearest(src, u, v);
                if (Channel(s, 24) != 0) dst = BlendNearest(dst, s, tr, tg, tb);
            });
        }
        return true;
    }

    // Mask: whether a pixel is drawn is decided by the nearest sample, exactly
    // as collision decides it; filtering only smooths the colour.
    if (bilinear) {
        ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
            if (AlphaOf(Nearest(src, u, v)) < 128) return;
            double a, r, g, b;
            BilinearDouble(src, u, v, a, r, g, b);  // a > 0: the nearest pixel weighs >= 1/4
            const double scale = 255 / a;
            dst = Argb(255, Round8(r * scale * tr / 255), Round8(g * scale * tg / 255),
                       Round8(b * scale * tb / 255));
        });
    } else {
        ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
            const std::uint32_t s = Nearest(src, u, v);
            if (AlphaOf(s) >= 128) dst = Tinted(s, tr, tg, tb);
        });
    }
    return true;
}

}  // namespace

void DrawImageOn(Surface& target, const DrawState& state, const TImage& image, float x, float y,
                 int frame) {
    DrawImageClearing(target, state, image, x, y, frame, nullptr);
}

void Graphics::ResolveClear() {
    if (!clearPending) return;
    clearPending = false;
    FillPixels(back.pixels.data(), static_cast<int>(back.pixels.size()), clearColour);
}

void ClearOn(Graphics& graphics) {
    const DrawState& state = graphics.state;
    graphics.clearPending = true;
    graphics.clearColour = Argb(255, state.clsRed, state.clsGreen, state.clsBlue);
}

void FillRectOn(Graphics& graphics, float x, float y, float width, float height) {
    if (!graphics.clearPending) {
        FillRectOn(graphics.back, graphics.state, x, y, width, height);
        return;
    }
    const DrawState& state = graphics.state;
    const std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    const Placement p = PlaceRect(x, y, width, height, state.scaleX, state.scaleY, state.rotation);
    Surface& target = graphics.back;
    graphics.clearPending = false;
    ForEachSpanClearing(p, std::fabs(width), std::fabs(height), target, graphics.clearColour,
                        [&](int row, int first, int last) {
                            FillPixels(target.Row(row) + first, last - first, colour);
                        });
}

void DrawImageOn(Graphics& graphics, const TImage& image, float x, float y, int frame) {
    if (!graphics.clearPending) {
        DrawImageOn(graphics.back, graphics.state, image, x, y, frame);
        return;
    }
    if (DrawImageClearing(graphics.back, graphics.state, image, x, y, frame,
                          &graphics.clearColour)) {
        graphics.clearPending = false;
    }
}

}  // namespace pf
