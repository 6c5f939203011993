// Small procedural drawing helpers for the asset generators: a float colour
// canvas and a transparent layer, blending, anti-aliased shapes, shading and
// deterministic noise.
// Header-only, so every gen_*.cpp can use it without a library of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace paint {

struct Colour {
    float r = 0, g = 0, b = 0;  // 0..255
};

Colour Rgb(int r, int g, int b);
Colour Mix(Colour a, Colour b, float t);  // t 0 → a, 1 → b
Colour Scale(Colour c, float k);
Colour Add(Colour c, float amount);  // adds to every channel
// Piecewise-linear colour ramp through (position, colour) stops sorted by position.
struct Stop {
    float at;
    Colour colour;
};
Colour Ramp(const std::vector<Stop>& stops, float t);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// Deterministic noise in [0, 1): the same seed always gives the same picture.
float Hash(int x, int y, std::uint32_t seed);
float ValueNoise(float x, float y, std::uint32_t seed);  // smooth, period-free
float Fbm(float x, float y, int octaves, std::uint32_t seed);

// A horizontal metal cylinder of colour `base`, lit from above and slightly
// from the viewer, at t = -1 (top edge) .. 1 (bottom edge); `shine` 0..1 sets
// the strength of the bright highlight band.
Colour ShadeMetal(Colour base, float t, float shine);

// An RGB canvas of float colours with per-pixel coverage blending.
class Canvas {
  public:
    Canvas(int width, int height, Colour fill = {});
    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    Colour At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    void Blend(int x, int y, Colour c, float alpha);  // ignores pixels outside
    // Anti-aliased shapes (4 × 4 samples per pixel).
    void FillCircle(float cx, float cy, float radius, Colour c, float alpha = 1);
    void FillEllipse(float cx, float cy, float rx, float ry, Colour c, float alpha = 1);
    void FillRect(float x0, float y0, float x1, float y1, Colour c, float alpha = 1);
    // Soft round glow: alpha falls from `alpha` at the centre to 0 at `radius`.
    void Glow(float cx, float cy, float radius, Colour c, float alpha);
    // Darkens towards the corners by up to `strength` (0..1).
    void Vignette(float strength);
    // Scatters stars (hash `seed`) over about `density` of the pixels of rows
    // 0 .. bottom − 1, fainter towards `bottom`, the brightest with a small
    // cross of glow; none where keepOut(x, y) holds.
    template <typename KeepOut>
    void Stars(int bottom, float density, std::uint32_t seed, KeepOut keepOut);

    // Rounds to 8 bits with a little ordered dither against banding, alpha 255.
    pf::Surface ToSurface(bool dither) const;

  private:
    int width_, height_;
    std::vector<Colour> pixels_;
};

// An RGBA picture of float colours for pictures with transparency: shapes are
// laid over what is there ("over" compositing), and untouched pixels stay clear.
class Layer {
  public:
    Layer(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    float AlphaAt(int x, int y) const { return pixels_[Index(x, y)].alpha; }

    void Blend(int x, int y, Colour c, float alpha);  // ignores pixels outside
    // Multiplies the alpha of every pixel by `keep(x, y)` (0..1), e.g. to fade a tail.
    template <typename Keep>
    void Fade(Keep keep);

    // Straight alpha, 8 bits a channel; a clear pixel gets the colour black.
    pf::Surface ToSurface() const;
    // Lays the layer over `canvas` with its top-left corner at (x, y).
    void DrawOn(Canvas& canvas, int x, int y) const;

  private:
    struct Pixel {
        Colour premultiplied;
        float alpha = 0;
    };
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    Colour Straight(const Pixel& p) const;
    int width_, height_;
    std::vector<Pixel> pixels_;
};

// Blends into every pixel of the box, by the share of its 4 × 4 samples for
// which `inside(x, y)` holds, the mean of `shade(x, y)` over those samples.
// Works on a Canvas and on a Layer.
template <typename Target, typename Inside, typename Shade>
void FillShaded(Target& target, float x0, float y0, float x1, float y1, float alpha, Inside inside,
                Shade shade);

// Packs an opaque colour, never pure black: in the level pictures pure black
// means "open", so a dark solid pixel is lifted to the darkest allowed shade.
std::uint32_t Solid(Colour c);

// --- implementation ---------------------------------------------------------

inline Colour Rgb(int r, int g, int b) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

inline Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour Scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

inline Colour Add(Colour c, float amount) {
    return {c.r + amount, c.g + amount, c.b + amount};
}

inline Colour Ramp(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const float span = stops[i].at - stops[i - 1].at;
            return Mix(stops[i - 1].colour, stops[i].colour,
                       span > 0 ? (t - stops[i - 1].at) / span : 1.0f);
        }
    }
    return stops.back().colour;
}

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

inline float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

inline float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

inline float ValueNoise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

inline float Fbm(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        total += weight;
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    return sum / total;
}

inline Colour ShadeMetal(Colour base, float t, float shine) {
    t = std::clamp(t, -1.0f, 1.0f);
    const float z = std::sqrt(std::max(0.0f, 1 - t * t));
    const float diffuse = 0.32f + 0.78f * std::max(0.0f, -0.55f * t + 0.83f * z);
    const float highlight = shine * std::exp(-((t + 0.42f) * (t + 0.42f)) / 0.02f);
    const float bounce = 0.10f * SmoothStep(0.55f, 0.9f, t);  // light from below
    Colour c = Scale(base, diffuse + bounce);
    return Mix(c, Rgb(240, 248, 244), 0.75f * highlight);
}

inline Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

inline void Canvas::Blend(int x, int y, Colour c, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    Colour& p = At(x, y);
    p = Mix(p, c, std::min(alpha, 1.0f));
}

template <typename Target, typename Inside, typename Shade>
inline void FillShaded(Target& target, float x0, float y0, float x1, float y1, float alpha,
                       Inside inside, Shade shade) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(target.Width() - 1, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(target.Height() - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            Colour sum;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    if (!inside(px, py)) continue;
                    const Colour c = shade(px, py);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++hits;
                }
            }
            if (hits) target.Blend(x, y, Scale(sum, 1.0f / hits), alpha * hits / 16.0f);
        }
    }
}

namespace detail {
// Blends `c` into every pixel of the box by the share of its 4 × 4 samples inside.
template <typename Inside>
inline void FillShape(Canvas& canvas, float x0, float y0, float x1, float y1, Colour c, float alpha,
                      Inside inside) {
    FillShaded(canvas, x0, y0, x1, y1, alpha, inside, [c](float, float) { return c; });
}
}  // namespace detail

inline void Canvas::FillCircle(float cx, float cy, float radius, Colour c, float alpha) {
    FillEllipse(cx, cy, radius, radius, c, alpha);
}

inline void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Colour c, float alpha) {
    detail::FillShape(*this, cx - rx, cy - ry, cx + rx, cy + ry, c, alpha, [&](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

inline void Canvas::FillRect(float x0, float y0, float x1, float y1, Colour c, float alpha) {
    detail::FillShape(*this, x0, y0, x1, y1, c, alpha,
                      [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

inline void Canvas::Glow(float cx, float cy, float radius, Colour c, float alpha) {
    const int x0 = std::max(0, static_cast<int>(cx - radius));
    const int x1 = std::min(width_ - 1, static_cast<int>(cx + radius) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - radius));
    const int y1 = std::min(height_ - 1, static_cast<int>(cy + radius) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) Blend(x, y, c, alpha * (1 - d) * (1 - d));
        }
    }
}

inline void Canvas::Vignette(float strength) {
    const float cx = width_ / 2.0f, cy = height_ / 2.0f;
    const float reach = std::hypot(cx, cy);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / reach;
            At(x, y) = Scale(At(x, y), 1 - strength * SmoothStep(0.45f, 1.05f, d));
        }
    }
}

template <typename KeepOut>
inline void Canvas::Stars(int bottom, float density, std::uint32_t seed, KeepOut keepOut) {
    for (int y = 0; y < std::min(bottom, height_); ++y) {
        for (int x = 0; x < width_; ++x) {
            if (Hash(x, y, seed) >= density || keepOut(x, y)) continue;
            const float fade = 1 - static_cast<float>(y) / bottom;
            const float bright = (0.35f + 0.65f * Hash(x, y, seed + 1)) * fade;
            Blend(x, y, Rgb(230, 230, 255), bright);
            if (bright > 0.75f) {
                Blend(x - 1, y, Rgb(200, 200, 255), bright * 0.35f);
                Blend(x + 1, y, Rgb(200, 200, 255), bright * 0.35f);
                Blend(x, y - 1, Rgb(200, 200, 255), bright * 0.35f);
                Blend(x, y + 1, Rgb(200, 200, 255), bright * 0.35f);
            }
        }
    }
}

inline pf::Surface Canvas::ToSurface(bool dither) const {
    static const float kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    pf::Surface out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float d = dither ? (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f : 0.0f;
            const Colour c = At(x, y);
            auto channel = [d](float v) {
                return static_cast<std::uint32_t>(std::clamp(std::lround(v + d), 0L, 255L));
            };
            out.At(x, y) = pf::Argb(255, channel(c.r), channel(c.g), channel(c.b));
        }
    }
    return out;
}

inline Layer::Layer(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

inline void Layer::Blend(int x, int y, Colour c, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    alpha = std::min(alpha, 1.0f);
    Pixel& p = pixels_[Index(x, y)];
    p.premultiplied = Mix(p.premultiplied, c, alpha);  // c · alpha + below · (1 − alpha)
    p.alpha = alpha + p.alpha * (1 - alpha);
}

template <typename Keep>
inline void Layer::Fade(Keep keep) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Pixel& p = pixels_[Index(x, y)];
            const float k = Clamp01(keep(x, y));
            p.premultiplied = Scale(p.premultiplied, k);
            p.alpha *= k;
        }
    }
}

inline Colour Layer::Straight(const Pixel& p) const {
    return p.alpha > 0 ? Scale(p.premultiplied, 1.0f / p.alpha) : Colour{};
}

inline pf::Surface Layer::ToSurface() const {
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    pf::Surface out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Pixel& p = pixels_[Index(x, y)];
            const std::uint32_t a = channel(p.alpha * 255);
            const Colour c = a == 0 ? Colour{} : Straight(p);
            out.At(x, y) = pf::Argb(a, channel(c.r), channel(c.g), channel(c.b));
        }
    }
    return out;
}

inline void Layer::DrawOn(Canvas& canvas, int x, int y) const {
    for (int ly = 0; ly < height_; ++ly) {
        for (int lx = 0; lx < width_; ++lx) {
            const Pixel& p = pixels_[Index(lx, ly)];
            if (p.alpha > 0) canvas.Blend(x + lx, y + ly, Straight(p), p.alpha);
        }
    }
}

inline std::uint32_t Solid(Colour c) {
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    std::uint32_t r = channel(c.r), g = channel(c.g), b = channel(c.b);
    if (r + g + b < 3 * 16) {
        // Keep very dark shades clearly away from black, hue kept roughly.
        r = std::max<std::uint32_t>(r, 16);
        g = std::max<std::uint32_t>(g, 16);
        b = std::max<std::uint32_t>(b, 20);
    }
    return pf::Argb(255, r, g, b);
}

}  // namespace paint
