/*
 * Portable row kernels for whole-pixel draws. Mask rows write pixels of alpha 128 or more as
 * opaque. Alpha rows copy opaque pixels, skip clear ones and blend the rest untinted. The Over
 * forms write every pixel, starting from the clear colour.
 */
#include "platform/draw_exact_rows.h"

#include "platform/draw_pixel.h"

namespace pf::draw::portable {

void Fill(std::uint32_t* to, int count, std::uint32_t colour) {
    for (int k = 0; k < count; ++k) to[k] = colour;
}

void MaskRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int k = 0; k < n; ++k) {
        const std::uint32_t s = src[k];
        // The sign bit is alpha's top bit, so this tests alpha >= 128.
        if (static_cast<std::int32_t>(s) < 0) dst[k] = s | 0xFF000000u;
    }
}

void MaskRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    for (int k = 0; k < n; ++k) {
        const std::uint32_t s = src[k];
        dst[k] = static_cast<std::int32_t>(s) < 0 ? s | 0xFF000000u : clear;
    }
}

void AlphaRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int k = 0; k < n; ++k) {
        const std::uint32_t s = src[k];
        const std::uint32_t a = Channel(s, 24);
        if (a == 255) {
            dst[k] = s;
        } else if (a != 0) {
            dst[k] = BlendNearest(dst[k], s, Tint{});
        }
    }
}

void AlphaRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear) {
    // Filling first means clear source pixels leave the clear colour and partial ones blend over
    // it.
    Fill(dst, n, clear);
    AlphaRow(dst, src, n);
}

}  // namespace pf::draw::portable
