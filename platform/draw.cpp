#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// value / 255, rounded to nearest, for value in [0, 255 · 255].
constexpr std::uint32_t Div255(std::uint32_t value) {
    return (value + 127) / 255;
}

std::uint32_t Round8(double value) {
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint32_t>(value + 0.5);
}

void FillPixels(std::uint32_t* to, int count, std::uint32_t colour) {
    for (int k = 0; k < count; ++k) to[k] = colour;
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

// Mask mode, white: solid pixels (alpha >= 128, the sign bit) are copied opaque.
void MaskRowWhite(std::uint32_t* dst, const std::uint32_t* src, int step, int n) {
    if (step == 1) {
        for (int k = 0; k < n; ++k) {
            const std::uint32_t s = src[k], d = dst[k];
            dst[k] = static_cast<std::int32_t>(s) < 0 ? (s | 0xFF000000u) : d;
        }
    } else {
        for (int k = 0; k < n; ++k) {
            const std::uint32_t s = *(src - k);
            if (static_cast<std::int32_t>(s) < 0) dst[k] = s | 0xFF000000u;
        }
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
                // Mixed: the blend gives s where alpha is 255 and d where it is 0.
                const __m128i d = _mm_loadu_si128(to);
                const __m128i lo =
                    BlendWhite2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
                const __m128i hi =
                    BlendWhite2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
                _mm_storeu_si128(to, _mm_or_si128(_mm_packus_epi16(lo, hi),
                                                  _mm_set1_epi32(static_cast<int>(0xFF000000u))));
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

void DrawExact(Surface& target, const DrawState& state, const Surface& src, const Placement& p,
               const ExactMap& map) {
    const std::uint32_t tr = state.red, tg = state.green, tb = state.blue;
    const bool white = state.White();
    const bool alpha = state.blend == Blend::Alpha;
    ForEachSpan(p, src.width, src.height, target, [&](int y, int first, int last) {
        const int j = static_cast<int>(FrameV(p, first, y));
        const int i0 = static_cast<int>(FrameU(p, first, y));
        const std::uint32_t* from = src.Row(j) + i0;
        std::uint32_t* to = target.Row(y) + first;
        const int n = last - first, step = map.step;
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
// outside it; the sum is rounded to 8 bits. That sample s (premultiplied, alpha
// A) is tinted by t and laid over the target: c = Div255(s · t) +
// Div255(dst · (255 − A)), alpha 255.

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// The frame premultiplied, 16 bits a channel (b, g, r, a from the low end),
// with its edge pixels repeated once all around, so that the four taps of
// any covered pixel are (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1) of the
// padded picture without clamping.
struct PaddedFrame {
    int stride = 0;  // pixels of a padded row: width + 2
    std::vector<std::uint64_t> pixels;

    const std::uint64_t* Tap(int iu, int iv) const {
        return pixels.data() + static_cast<std::size_t>(iv + 1) * stride + (iu + 1);
    }
};

std::uint64_t Premultiplied16(std::uint32_t p) {
    const std::uint32_t a = Channel(p, 24);
    return static_cast<std::uint64_t>(Div255(Channel(p, 0) * a)) |
           static_cast<std::uint64_t>(Div255(Channel(p, 8) * a)) << 16 |
           static_cast<std::uint64_t>(Div255(Channel(p, 16) * a)) << 32 |
           static_cast<std::uint64_t>(a) << 48;
}

// The premultiplied row of `count` pixels, 16 bits a channel.
void PremultiplyRow(const std::uint32_t* from, std::uint64_t* to, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    for (; i + 2 <= count; i += 2) {
        const __m128i x =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i)), zero);
        const __m128i m = Div255x8(_mm_mullo_epi16(x, SpreadAlpha(x)));
        const __m128i out =
            _mm_or_si128(_mm_andnot_si128(alphaLanes, m), _mm_and_si128(alphaLanes, x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
    }
#endif
    for (; i < count; ++i) to[i] = Premultiplied16(from[i]);
}

void Pad(const Surface& frame, PaddedFrame& padded) {
    const int w = frame.width, h = frame.height;
    padded.stride = w + 2;
    padded.pixels.resize(static_cast<std::size_t>(w + 2) * (h + 2));
    for (int j = 0; j < h; ++j) {
        std::uint64_t* to = padded.pixels.data() + static_cast<std::size_t>(j + 1) * padded.stride;
        PremultiplyRow(frame.Row(j), to + 1, w);
        to[0] = to[1];
        to[w + 1] = to[w];
    }
    const std::size_t rowBytes = sizeof(std::uint64_t) * padded.stride;
    std::memcpy(padded.pixels.data(), padded.pixels.data() + padded.stride, rowBytes);
    std::memcpy(padded.pixels.data() + static_cast<std::size_t>(h + 1) * padded.stride,
                padded.pixels.data() + static_cast<std::size_t>(h) * padded.stride, rowBytes);
}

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

#if defined(__SSE2__)

// The weighted sum of the four taps, rounded: premultiplied b, g, r, a in the
// low four 16-bit lanes.
inline __m128i BilinearSample(const PaddedFrame& frame, int tu, int tv) {
    const int fu = tu - kWeightOne / 2, fv = tv - kWeightOne / 2;
    const int wu = fu & (kWeightOne - 1), wv = fv & (kWeightOne - 1);
    const std::uint64_t* top = frame.Tap(fu >> kWeightBits, fv >> kWeightBits);
    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + frame.stride));
    // Rows: each lane at most 255 · 128.
    const __m128i column =
        _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(static_cast<short>(kWeightOne - wv))),
                      _mm_mullo_epi16(lower, _mm_set1_epi16(static_cast<short>(wv))));
    // Left and right of each channel side by side, then weighted and summed.
    const __m128i pairs = _mm_unpacklo_epi16(column, _mm_srli_si128(column, 8));
    const __m128i sum =
        _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>((wu << 16) | (kWeightOne - wu))));
    const __m128i rounded = _mm_srli_epi32(
        _mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * kWeightBits - 1))), 2 * kWeightBits);
    return _mm_packs_epi32(rounded, rounded);
}

void BlendBilinearRow(std::uint32_t* dst, const PaddedFrame& frame, const std::int32_t* tu,
                      const std::int32_t* tv, int n, const DrawState& state) {
    const __m128i zero = _mm_setzero_si128();
    const bool white = state.White();
    const __m128i tint = _mm_setr_epi16(state.blue, state.green, state.red, 255, 0, 0, 0, 0);
    for (int k = 0; k < n; ++k) {
        __m128i s = BilinearSample(frame, tu[k], tv[k]);
        const int a = _mm_extract_epi16(s, 3);
        if (a == 0) continue;
        if (!white) s = Div255x8(_mm_mullo_epi16(s, tint));
        if (a == 255) {
            dst[k] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, zero))) |
                     0xFF000000u;
            continue;
        }
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst[k])), zero);
        const __m128i kept =
            Div255x8(_mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(255 - a))));
        const __m128i out = _mm_packus_epi16(_mm_add_epi16(s, kept), zero);
        dst[k] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(out)) | 0xFF000000u;
    }
}

#else

// The same arithmetic one channel at a time.
void BlendBilinearRow(std::uint32_t* dst, const PaddedFrame& frame, const std::int32_t* tu,
                      const std::int32_t* tv, int n, const DrawState& state) {
    const std::uint32_t tint[4] = {state.blue, state.green, state.red, 255};
    const bool white = state.White();
    for (int k = 0; k < n; ++k) {
        const int fu = tu[k] - kWeightOne / 2, fv = tv[k] - kWeightOne / 2;
        const std::uint32_t wu = fu & (kWeightOne - 1), wv = fv & (kWeightOne - 1);
        const std::uint64_t* top = frame.Tap(fu >> kWeightBits, fv >> kWeightBits);
        const std::uint64_t* bottom = top + frame.stride;
        std::uint32_t s[4];
        for (int c = 0; c < 4; ++c) {
            auto at = [c](const std::uint64_t* q) {
                return static_cast<std::uint32_t>(*q >> (16 * c)) & 0xFFFFu;
            };
            const std::uint32_t left = at(top) * (kWeightOne - wv) + at(bottom) * wv;
            const std::uint32_t right = at(top + 1) * (kWeightOne - wv) + at(bottom + 1) * wv;
            s[c] = (left * (kWeightOne - wu) + right * wu + (1u << (2 * kWeightBits - 1))) >>
                   (2 * kWeightBits);
        }
        const std::uint32_t a = s[3];
        if (a == 0) continue;
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sc = white ? s[c] : Div255(s[c] * tint[c]);
            out |= (sc + Div255(Channel(dst[k], 8 * c) * (255 - a))) << (8 * c);
        }
        dst[k] = out;
    }
}

#endif

void DrawBilinearAlpha(Surface& target, const DrawState& state, const Surface& src,
                       const Placement& p) {
    thread_local PaddedFrame padded;
    thread_local std::vector<std::int32_t> tu, tv;
    Pad(src, padded);
    ForEachSpan(p, src.width, src.height, target, [&](int y, int first, int last) {
        const int n = last - first;
        if (tu.size() < static_cast<std::size_t>(n)) tu.resize(n), tv.resize(n);
        SamplePositions(p, y, first, n, tu.data(), tv.data());
        BlendBilinearRow(target.Row(y) + first, padded, tu.data(), tv.data(), n, state);
    });
}

}  // namespace

void SetColor(int red, int green, int blue) {
    DrawState& state = Screen().state;
    state.red = ToChannel(red), state.green = ToChannel(green), state.blue = ToChannel(blue);
}

void SetClsColor(int red, int green, int blue) {
    DrawState& state = Screen().state;
    state.clsRed = ToChannel(red), state.clsGreen = ToChannel(green),
    state.clsBlue = ToChannel(blue);
}

void SetScale(float x, float y) {
    DrawState& state = Screen().state;
    state.scaleX = x;
    state.scaleY = y;
}

void SetRotation(float degrees) {
    Screen().state.rotation = degrees;
}

void SetBlend(Blend mode) {
    Screen().state.blend = mode;
}

DrawState& CurrentDrawState() {
    return Screen().state;
}

void ClearScreen() {
    Graphics& screen = Screen();
    ClearOn(screen.back, screen.state);
}

void FillRect(float x, float y, float width, float height) {
    Graphics& screen = Screen();
    FillRectOn(screen.back, screen.state, x, y, width, height);
}

void DrawImage(const TImage& image, float x, float y, int frame) {
    Graphics& screen = Screen();
    DrawImageOn(screen.back, screen.state, image, x, y, frame);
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

void DrawImageOn(Surface& target, const DrawState& state, const TImage& image, float x, float y,
                 int frame) {
    if (frame < 0 || frame >= image.FrameCount()) return;
    const Surface& src = image.frames[static_cast<std::size_t>(frame)];
    if (src.width <= 0 || src.height <= 0 ||
        src.pixels.size() < static_cast<std::size_t>(src.width) * src.height) {
        return;
    }
    const Placement p = Place(x, y, image.handle_x, image.handle_y, src.width, src.height,
                              state.scaleX, state.scaleY, state.rotation);
    if (!p.valid) return;
    const bool bilinear = image.Filtered() && !p.exact;

    // Unfiltered or untransformed: every covered pixel shows its nearest frame pixel.
    ExactMap map;
    if (!bilinear && ExactMapOf(p, target, map)) {
        DrawExact(target, state, src, p, map);
        return;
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
        return;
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
}

}  // namespace pf
