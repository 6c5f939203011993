// Pixel arithmetic shared by the drawing kernels: channels, division by 255
// rounded to nearest, tinting and source-alpha blending of one sample.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace pf::draw {

constexpr std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFFu;
}

// value / 255, rounded to nearest, for value in [0, 255 · 255]: the same as
// (value + 127) / 255 there, without a division.
constexpr std::uint32_t Div255(std::uint32_t value) {
    const std::uint32_t t = value + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr std::uint32_t kEven = 0x00FF00FFu;  // b and r, or g and a after >> 8

// Div255 of both 16-bit halves, each <= 255 · 255.
constexpr std::uint32_t Div255x2(std::uint32_t x) {
    const std::uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & kEven)) >> 8) & kEven;
}

// The pixel with its colour premultiplied by its alpha, each channel rounded.
constexpr std::uint32_t Premultiplied(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    return Div255x2((p & kEven) * a) | (Div255(Channel(p, 8) * a) << 8) | (a << 24);
}

// The drawing colour by which a picture is tinted.
struct Tint {
    std::uint32_t red = 255, green = 255, blue = 255;
};

// The sample tinted, alpha 255 (mask mode's solid pixels).
constexpr std::uint32_t Tinted(std::uint32_t s, Tint t) {
    return Argb(255, Div255(Channel(s, 16) * t.red), Div255(Channel(s, 8) * t.green),
                Div255(Channel(s, 0) * t.blue));
}

// Source-alpha blending of one (nearest) sample, tinted, over dst; alpha 255.
constexpr std::uint32_t BlendNearest(std::uint32_t dst, std::uint32_t s, Tint t) {
    const std::uint32_t a = Channel(s, 24);
    const std::uint32_t r = Div255(Channel(s, 16) * t.red);
    const std::uint32_t g = Div255(Channel(s, 8) * t.green);
    const std::uint32_t b = Div255(Channel(s, 0) * t.blue);
    const std::uint32_t keep = 255 - a;
    return Argb(255, Div255(r * a + Channel(dst, 16) * keep),
                Div255(g * a + Channel(dst, 8) * keep), Div255(b * a + Channel(dst, 0) * keep));
}

}  // namespace pf::draw
