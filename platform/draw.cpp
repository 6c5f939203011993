#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// A covered pixel's frame sample: the nearest pixel, always inside the frame.
struct Sampler {
    const Surface& frame;

    std::uint32_t Nearest(double u, double v) const {
        const int i = std::clamp(static_cast<int>(u), 0, frame.width - 1);
        const int j = std::clamp(static_cast<int>(v), 0, frame.height - 1);
        return frame.At(i, j);
    }

    // Bilinear on premultiplied colour between pixel centres, clamped at the
    // frame's edges: alpha in [0, 255], colour premultiplied in [0, 255].
    void Bilinear(double u, double v, double& a, double& r, double& g, double& b) const {
        const double fu = u - 0.5, fv = v - 0.5;
        const double iu = std::floor(fu), iv = std::floor(fv);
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
};

// Calls shade(dst, u, v) for every covered pixel of the target.
template <class Shade>
void ForEachCovered(Surface& target, const Placement& p, Shade shade) {
    const int yEnd = std::min(p.y1, target.height);
    for (int y = std::max(p.y0, 0); y < yEnd; ++y) {
        int first, last;
        if (!CoveredSpan(p, y, 0, target.width, first, last)) continue;
        std::uint32_t* row = target.Row(y);
        for (int x = first; x < last; ++x) shade(row[x], FrameU(p, x, y), FrameV(p, x, y));
    }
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
    std::fill(target.pixels.begin(), target.pixels.end(),
              Argb(255, state.clsRed, state.clsGreen, state.clsBlue));
}

void FillRectOn(Surface& target, const DrawState& state, float x, float y, float width,
                float height) {
    // The drawing colour has full alpha, so the fill is opaque in either blend mode.
    const std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    const Placement p = PlaceRect(x, y, width, height, state.scaleX, state.scaleY, state.rotation);
    const double w = std::fabs(width), h = std::fabs(height);
    const int yEnd = std::min(p.y1, target.height);
    for (int row = std::max(p.y0, 0); row < yEnd; ++row) {
        int first, last;
        if (!CoveredSpanWithin(p, w, h, row, 0, target.width, first, last)) continue;
        std::fill(target.Row(row) + first, target.Row(row) + last, colour);
    }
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
    const Sampler sampler{src};
    const bool bilinear = image.Filtered() && !p.exact;
    const std::uint32_t tr = state.red, tg = state.green, tb = state.blue;

    if (state.blend == Blend::Alpha) {
        if (bilinear) {
            ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
                double a, r, g, b;
                sampler.Bilinear(u, v, a, r, g, b);
                if (a <= 0) return;
                const double keep = 1 - a / 255;
                dst = Argb(255, Round8(r * tr / 255 + Channel(dst, 16) * keep),
                           Round8(g * tg / 255 + Channel(dst, 8) * keep),
                           Round8(b * tb / 255 + Channel(dst, 0) * keep));
            });
        } else {
            ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
                const std::uint32_t s = sampler.Nearest(u, v);
                const std::uint32_t a = Channel(s, 24);
                if (a == 0) return;
                const std::uint32_t r = Div255(Channel(s, 16) * tr);
                const std::uint32_t g = Div255(Channel(s, 8) * tg);
                const std::uint32_t b = Div255(Channel(s, 0) * tb);
                const std::uint32_t keep = 255 - a;
                dst = Argb(255, Div255(r * a + Channel(dst, 16) * keep),
                           Div255(g * a + Channel(dst, 8) * keep),
                           Div255(b * a + Channel(dst, 0) * keep));
            });
        }
        return;
    }

    // Mask: whether a pixel is drawn is decided by the nearest sample, exactly
    // as collision decides it; filtering only smooths the colour.
    if (bilinear) {
        ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
            if (AlphaOf(sampler.Nearest(u, v)) < 128) return;
            double a, r, g, b;
            sampler.Bilinear(u, v, a, r, g, b);  // a > 0: the nearest pixel weighs >= 1/4
            const double scale = 255 / a;
            dst = Argb(255, Round8(r * scale * tr / 255), Round8(g * scale * tg / 255),
                       Round8(b * scale * tb / 255));
        });
    } else {
        ForEachCovered(target, p, [&](std::uint32_t& dst, double u, double v) {
            const std::uint32_t s = sampler.Nearest(u, v);
            if (AlphaOf(s) < 128) return;
            dst = Argb(255, Div255(Channel(s, 16) * tr), Div255(Channel(s, 8) * tg),
                       Div255(Channel(s, 0) * tb));
        });
    }
}

}  // namespace pf
