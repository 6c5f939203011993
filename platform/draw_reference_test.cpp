// The drawing code against a plain reference: every pixel of the target tested
// on its own by the placement rule and shaded by the formulas written out
// directly, without spans, fast paths or vector code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/draw.h"
#include "platform/placement.h"
#include "tests/support/images.h"
#include "tests/support/kernels.h"

namespace {

using pf::Argb;

std::uint32_t Ch(std::uint32_t p, int shift) {
    return (p >> shift) & 255;
}

// Rounded to nearest by adding 127 before the division: 40550 gives 40677 / 255 = 159.5, truncated
// to 159.
std::uint32_t Div255(std::uint32_t v) {
    return (v + 127) / 255;
}

// Clamps to [0, 255] and rounds halves up, so 127.5 becomes 128.
std::uint32_t Round8(double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<std::uint32_t>(v + 0.5);
}

const pf::Surface& FrameOf(const pf::TImage& image, int frame) {
    return image.frames[static_cast<std::size_t>(frame)];
}

// Coordinates outside the frame are clamped, so bilinear taps beyond an edge repeat the edge
// pixel; i = −1 reads column 0.
std::uint32_t At(const pf::Surface& f, int i, int j) {
    return f.At(std::clamp(i, 0, f.width - 1), std::clamp(j, 0, f.height - 1));
}

// Source-alpha bilinear: 1/128-pixel position, 7-bit weights on colour
// premultiplied to 8 bits, edges repeated, each channel rounded.
std::uint32_t AlphaBilinear(const pf::Surface& f, double u, double v, std::uint32_t dst,
                            const pf::DrawState& s, bool& drawn) {
    // Positions are in 1/128 pixel, less half a pixel so that they count from pixel centres. With
    // u = 2.25: fu = 288 − 64 = 224, iu = 1, wu = 96, so columns 1 and 2 weigh 32 and 96 of 128.
    const int fu = static_cast<int>(u * 128) - 64, fv = static_cast<int>(v * 128) - 64;
    // This uses floor, not truncation, because fu is negative for u below 0.5: fu = −32 gives iu =
    // −1 and wu = 96, and At clamps the tap to column 0.
    const int iu = static_cast<int>(std::floor(fu / 128.0)),
              iv = static_cast<int>(std::floor(fv / 128.0));
    const std::uint32_t wu = fu - 128 * iu, wv = fv - 128 * iv;
    const std::uint32_t taps[4] = {At(f, iu, iv), At(f, iu + 1, iv), At(f, iu, iv + 1),
                                   At(f, iu + 1, iv + 1)};
    // Colour channels are premultiplied by the tap's alpha and rounded to 8 bits; alpha itself
    // passes through.
    auto pm = [](std::uint32_t p, int shift) {
        return shift == 24 ? Ch(p, 24) : Div255(Ch(p, shift) * Ch(p, 24));
    };
    std::uint32_t sample[4];  // b, g, r, a
    for (int c = 0; c < 4; ++c) {
        const int shift = 8 * c;
        // Vertical weights first, then horizontal. The weights total 128 · 128 = 2^14, so adding
        // 8192 and shifting by 14 rounds to nearest. The largest sum, 255 · 2^14, fits easily in
        // 32 bits.
        const std::uint32_t left = pm(taps[0], shift) * (128 - wv) + pm(taps[2], shift) * wv;
        const std::uint32_t right = pm(taps[1], shift) * (128 - wv) + pm(taps[3], shift) * wv;
        sample[c] = (left * (128 - wu) + right * wu + 8192) >> 14;
    }
    const std::uint32_t a = sample[3];
    // A sample whose alpha rounds to 0 leaves the target pixel as it was, alpha included.
    drawn = a != 0;
    const std::uint32_t tint[3] = {s.blue, s.green, s.red};
    std::uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        // The premultiplied sample is tinted and the target scaled by 255 − a, each rounded on its
        // own before the sum; the result is opaque.
        out |= (Div255(sample[c] * tint[c]) + Div255(Ch(dst, 8 * c) * (255 - a))) << (8 * c);
    }
    return out;
}

// Mask-mode bilinear: the smoothed colour, un-premultiplied, in doubles.
std::uint32_t MaskBilinear(const pf::Surface& f, double u, double v, const pf::DrawState& s) {
    // The same half-pixel offset and four taps, in doubles and without the 1/128 grid.
    const double fu = u - 0.5, fv = v - 0.5;
    const double iu = std::floor(fu), iv = std::floor(fv);
    const double wu = fu - iu, wv = fv - iv;
    double a = 0, r = 0, g = 0, b = 0;
    auto add = [&](int i, int j, double weight) {
        const std::uint32_t p = At(f, i, j);
        // Each colour is weighted by its tap's alpha, so fully transparent taps add nothing to the
        // colour.
        const double wa = weight * Ch(p, 24);
        a += wa, r += wa * Ch(p, 16), g += wa * Ch(p, 8), b += wa * Ch(p, 0);
    };
    add(static_cast<int>(iu), static_cast<int>(iv), (1 - wu) * (1 - wv));
    add(static_cast<int>(iu) + 1, static_cast<int>(iv), wu * (1 - wv));
    add(static_cast<int>(iu), static_cast<int>(iv) + 1, (1 - wu) * wv);
    add(static_cast<int>(iu) + 1, static_cast<int>(iv) + 1, wu * wv);
    r /= 255, g /= 255, b /= 255;
    // Dividing by the summed alpha un-premultiplies. Here a is positive: mask mode draws only
    // where the nearest pixel has alpha >= 128, and that pixel is always one of the four taps with
    // a nonzero weight.
    const double scale = 255 / a;
    return Argb(255, Round8(r * scale * s.red / 255), Round8(g * scale * s.green / 255),
                Round8(b * scale * s.blue / 255));
}

// Shades each target pixel whose mapped frame position falls inside the frame, one pixel at a
// time. An invalid placement draws nothing, and filtering applies only to filtered images whose
// placement is not exact.
void ReferenceDraw(pf::Surface& target, const pf::DrawState& s, const pf::TImage& image, float x,
                   float y, int frame) {
    const pf::Surface& f = FrameOf(image, frame);
    const pf::Placement p = pf::Place(x, y, image.handle_x, image.handle_y, f.width, f.height,
                                      s.scaleX, s.scaleY, s.rotation);
    if (!p.valid) return;
    const bool bilinear = image.Filtered() && !p.exact;
    for (int Y = 0; Y < target.height; ++Y) {
        for (int X = 0; X < target.width; ++X) {
            const double u = pf::FrameU(p, X, Y), v = pf::FrameV(p, X, Y);
            // Written negated so that a NaN position is skipped too.
            if (!(u >= 0 && u < f.width && v >= 0 && v < f.height)) continue;
            std::uint32_t& d = target.At(X, Y);
            // The nearest pixel; u and v are non-negative here, so truncation is the same as
            // floor.
            const std::uint32_t n = At(f, static_cast<int>(u), static_cast<int>(v));
            const std::uint32_t a = Ch(n, 24);
            if (s.blend == pf::Blend::Mask) {
                // Mask mode decides coverage by the nearest pixel's alpha, even when the colour
                // comes from MaskBilinear.
                if (a < 128) continue;
                d = bilinear ? MaskBilinear(f, u, v, s)
                             : Argb(255, Div255(Ch(n, 16) * s.red), Div255(Ch(n, 8) * s.green),
                                    Div255(Ch(n, 0) * s.blue));
            } else if (bilinear) {
                bool drawn = false;
                const std::uint32_t out = AlphaBilinear(f, u, v, d, s, drawn);
                if (drawn) d = out;
            } else if (a != 0) {
                // Nearest-sample alpha blend. With alpha 200 and colour (200, 100, 50) over (10,
                // 20, 30), red is Div255(200 · 200 + 10 · 55) = Div255(40550) = 159.
                const std::uint32_t tinted[3] = {Div255(Ch(n, 0) * s.blue),
                                                 Div255(Ch(n, 8) * s.green),
                                                 Div255(Ch(n, 16) * s.red)};
                std::uint32_t out = 0xFF000000u;
                for (int c = 0; c < 3; ++c)
                    out |= Div255(tinted[c] * a + Ch(d, 8 * c) * (255 - a)) << (8 * c);
                d = out;
            }
        }
    }
}

// Pixels with alpha 0, 255, either side of 128 and anything between, some pure black.
pf::Surface RandomFrame(std::mt19937& rng, int w, int h) {
    // 0 and 255 are listed twice to make them common; 127 and 128 sit on either side of the mask
    // threshold.
    const std::uint32_t alphas[] = {0, 0, 255, 255, 255, 127, 128, 1, 254};
    pf::Surface f(w, h);
    for (std::uint32_t& p : f.pixels) {
        // A third of the pixels get any alpha; the rest get one from the list.
        const std::uint32_t a = rng() % 3 == 0 ? rng() % 256 : alphas[rng() % 9];
        // One pixel in five has black colour.
        p = (a << 24) | (rng() % 5 == 0 ? 0u : rng() & 0xFFFFFFu);
    }
    return f;
}

class DrawReference : public testing_support::EveryKernelSet {};

TEST_P(DrawReference, DrawImageMatchesThePlainReferenceExactly) {
    // Fixed seeds make every failure reproducible by its trial number.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(0, 1);
    const float scales[] = {1, -1, 1, 2, 0.5f, 0.8f, -0.7f, 1.25f};
    // Negative scales mirror; 1e-9 degrees is a rotation that is not quite zero.
    const float turns[] = {0, 0, 90, 180, 270, 1e-9f, 33, -140};
    for (int trial = 0; trial < 1000; ++trial) {
        // Wide frames and targets now and then, so long rows run through the vector code;
        // after the first 700, frames of long runs.
        const bool wide = trial % 7 == 0;
        auto frameOf = [&](int w, int h) {
            return trial < 700 ? RandomFrame(rng, w, h)
                               : testing_support::StretchFrame(rng, w, h, 40);
        };
        // Frames are 1 to 300 by 1 to 30 pixels when wide, otherwise 1 to 40 by 1 to 40.
        const int w = 1 + static_cast<int>(rng() % (wide ? 300 : 40));
        const int h = 1 + static_cast<int>(rng() % (wide ? 30 : 40));
        pf::TImage image;
        image.width = w, image.height = h;
        // A third of the images get no flags, the others the default flags.
        image.flags = rng() % 3 == 0 ? 0 : pf::kDefaultImageFlags;
        // The handle is either anywhere in the frame or at its centre, rounded down to a whole
        // pixel.
        image.handle_x = rng() % 2 ? w * unit(rng) : static_cast<float>(w / 2);
        image.handle_y = rng() % 2 ? h * unit(rng) : static_cast<float>(h / 2);
        image.frames.push_back(frameOf(w, h));
        image.frames.push_back(frameOf(w, h));

        pf::DrawState s;
        s.blend = rng() % 2 ? pf::Blend::Alpha : pf::Blend::Mask;
        if (rng() % 3 == 0) s.red = rng() % 256, s.green = rng() % 256, s.blue = rng() % 256;
        s.scaleX = rng() % 4 ? scales[rng() % 8] : 0.3f + 2 * unit(rng);
        // Half the time the scale is the same on both axes.
        s.scaleY = rng() % 2 ? s.scaleX : scales[rng() % 8];
        // A quarter of the rotations fall anywhere in [−360, 360) degrees.
        s.rotation = rng() % 4 ? turns[rng() % 8] : 720 * unit(rng) - 360;
        if (trial >= 700 && rng() % 2) {
            // Whole-pixel draws, where runs are used, at least half the time.
            s.scaleX = s.scaleY = 1, s.rotation = 0;
            if (rng() % 2) s.red = s.green = s.blue = 255;
        }

        const int tw = wide ? 420 : 64, th = wide ? 80 : 64;
        pf::Surface target = RandomFrame(rng, tw, th);  // not opaque: untouched pixels must stay
        pf::Surface expected = target;
        // Whole, fractional and partly outside positions.
        float x = tw * (1.4f * unit(rng) - 0.2f), y = th * (1.4f * unit(rng) - 0.2f);
        // Half of the positions are rounded to whole pixels.
        if (rng() % 2) x = std::round(x), y = std::round(y);
        const int frame = static_cast<int>(rng() % 2);
        // The same target, state and image go through the real drawing code and through the
        // reference.
        pf::DrawImageOn(target, s, image, x, y, frame);
        ReferenceDraw(expected, s, image, x, y, frame);
        // Every pixel is checked, so untouched pixels must keep their value too; the message gives
        // what is needed to rerun the case.
        for (std::size_t k = 0; k < target.pixels.size(); ++k) {
            ASSERT_EQ(target.pixels[k], expected.pixels[k])
                << "trial " << trial << " pixel " << k % tw << "," << k / tw << " blend "
                << static_cast<int>(s.blend) << " flags " << image.flags << " scale " << s.scaleX
                << "," << s.scaleY << " rotation " << s.rotation << " at " << x << "," << y;
        }
    }
}

// The fixed-point bilinear blend stays within four levels of the exact one: its
// weights have 7 bits, and a neighbour may differ by 255.
TEST_P(DrawReference, AlphaBilinearIsCloseToExactArithmetic) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    int maxDiff = 0;
    for (int trial = 0; trial < 60; ++trial) {
        pf::TImage image;
        image.width = image.height = 24;
        image.flags = pf::kDefaultImageFlags;
        image.handle_x = image.handle_y = 12;
        image.frames.push_back(RandomFrame(rng, 24, 24));
        pf::DrawState s;
        s.blend = pf::Blend::Alpha;
        s.scaleX = s.scaleY = 0.5f + 2 * unit(rng);
        s.rotation = 360 * unit(rng);
        pf::Surface target = RandomFrame(rng, 80, 80);
        for (std::uint32_t& p : target.pixels) p |= 0xFF000000u;
        const pf::Surface before = target;
        pf::DrawImageOn(target, s, image, 40, 40);
        const pf::Surface& f = image.frames[0];
        // The same placement the drawing code used, so the test maps each pixel just as the
        // drawing did.
        const pf::Placement p = pf::Place(40, 40, 12, 12, 24, 24, s.scaleX, s.scaleY, s.rotation);
        for (int Y = 0; Y < 80; ++Y) {
            for (int X = 0; X < 80; ++X) {
                const double u = pf::FrameU(p, X, Y), v = pf::FrameV(p, X, Y);
                if (!(u >= 0 && u < 24 && v >= 0 && v < 24)) continue;
                const double fu = u - 0.5, fv = v - 0.5;
                const double iu = std::floor(fu), iv = std::floor(fv);
                const double wu = fu - iu, wv = fv - iv;
                double a = 0, c[3] = {0, 0, 0};
                // Exact bilinear weights from the half-pixel offset, without the 1/128 grid.
                const double weights[4] = {(1 - wu) * (1 - wv), wu * (1 - wv), (1 - wu) * wv,
                                           wu * wv};
                for (int t = 0; t < 4; ++t) {
                    const std::uint32_t q =
                        At(f, static_cast<int>(iu) + t % 2, static_cast<int>(iv) + t / 2);
                    a += weights[t] * Ch(q, 24);
                    for (int k = 0; k < 3; ++k) c[k] += weights[t] * Ch(q, 24) * Ch(q, 8 * k) / 255;
                }
                if (a < 0.5) continue;  // the fixed-point sample may round to nothing
                for (int k = 0; k < 3; ++k) {
                    // The premultiplied colour plus the old pixel scaled by the uncovered part,
                    // with the default white tint.
                    const double exact = c[k] + Ch(before.At(X, Y), 8 * k) * (1 - a / 255);
                    const int diff = std::abs(static_cast<int>(Ch(target.At(X, Y), 8 * k)) -
                                              static_cast<int>(std::lround(exact)));
                    maxDiff = std::max(maxDiff, diff);
                }
            }
        }
    }
    EXPECT_LE(maxDiff, 4);
}

// The fill must paint exactly those target pixels whose mapped position lies within |w| × |h|, in
// the drawing colour at alpha 255, and leave the rest alone.
TEST_P(DrawReference, FillRectMatchesThePlacementRule) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int trial = 0; trial < 300; ++trial) {
        pf::DrawState s;
        s.red = rng() % 256, s.green = rng() % 256, s.blue = rng() % 256;
        s.scaleX = rng() % 2 ? 1.0f : 3 * unit(rng) - 1.5f;
        s.scaleY = rng() % 2 ? 1.0f : 3 * unit(rng) - 1.5f;
        s.rotation = rng() % 2 ? 0.0f : 360 * unit(rng);
        const float x = 80 * unit(rng) - 10, y = 60 * unit(rng) - 10;
        // Widths and heights may be negative or zero.
        const float w = 90 * unit(rng) - 20, h = 70 * unit(rng) - 20;
        pf::Surface target = RandomFrame(rng, 64, 48);
        pf::Surface expected = target;
        pf::FillRectOn(target, s, x, y, w, h);
        const pf::Placement p = pf::PlaceRect(x, y, w, h, s.scaleX, s.scaleY, s.rotation);
        // An invalid placement leaves all the expected pixels unchanged.
        for (int Y = 0; Y < 48 && p.valid; ++Y) {
            for (int X = 0; X < 64; ++X) {
                const double u = pf::FrameU(p, X, Y), v = pf::FrameV(p, X, Y);
                if (u >= 0 && u < std::fabs(w) && v >= 0 && v < std::fabs(h))
                    expected.At(X, Y) = Argb(255, s.red, s.green, s.blue);
            }
        }
        ASSERT_EQ(target.pixels, expected.pixels) << "trial " << trial;
    }
}

// Instantiates the DrawReference tests through the test support's macro.
INSTANTIATE_ON_EVERY_KERNEL_SET(DrawReference);

}  // namespace
