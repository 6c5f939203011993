// A 32-bit picture in memory: 0xAARRGGBB pixels, row after row, no padding.
// The back buffer, every image frame and every grab use it.
#pragma once

#include <cstdint>
#include <vector>

namespace pf {

struct Surface {
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::vector<std::uint32_t> pixels;

    Surface() = default;
    Surface(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    std::uint32_t& At(int x, int y) { return Row(y)[x]; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr std::uint32_t AlphaOf(std::uint32_t p) {
    return p >> 24;
}
constexpr std::uint32_t RgbOf(std::uint32_t p) {
    return p & 0xFFFFFFu;
}

}  // namespace pf
