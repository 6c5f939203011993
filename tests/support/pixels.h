// Comparing pixels: shared by the unit tests and the screenshot checkers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/surface.h"

namespace testing_support {

// True when red, green and blue of a and b each differ by at most `tolerance`
// (JPEG pictures and scaled drawing are only near their colours).
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 6) {
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

// True when every pixel's colour is black, whatever its alpha.
inline bool AllBlack(const pf::Surface& s) {
    return std::all_of(s.pixels.begin(), s.pixels.end(),
                       [](std::uint32_t p) { return pf::RgbOf(p) == 0; });
}

}  // namespace testing_support
