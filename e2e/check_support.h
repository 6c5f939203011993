// Shared by the screenshot checkers: the pictures a program loads, decoded
// with the platform's own decoder, and colour comparison with a tolerance.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/surface.h"
#include "tests/support/pixels.h"

namespace e2e {

// Prints "CHECKER: message" on stderr and exits with status 1.
[[noreturn]] inline void Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    std::exit(1);
}

struct Picture {
    pf::Surface pixels;       // straight-alpha ARGB
    std::vector<bool> solid;  // what a masked image draws: own alpha >= 128, or non-black

    bool Solid(int x, int y) const { return solid[static_cast<std::size_t>(y) * pixels.width + x]; }
};

inline Picture Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) Fail("cannot read " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    std::string cause;
    std::optional<pf::Pixmap> decoded = pf::DecodePicture(bytes.data(), bytes.size(), cause);
    if (!decoded) Fail("cannot decode " + path + ": " + cause);
    Picture picture{std::move(decoded->surface), {}};
    picture.solid.resize(picture.pixels.pixels.size());
    for (std::size_t i = 0; i < picture.solid.size(); ++i) {
        const std::uint32_t p = picture.pixels.pixels[i];
        picture.solid[i] = decoded->hasAlpha ? pf::AlphaOf(p) >= 128 : pf::RgbOf(p) != 0;
    }
    return picture;
}

// A screenshot of a whole client area: fails unless it is WIDTH x HEIGHT.
inline pf::Surface LoadShot(const std::string& path, int width, int height) {
    Picture shot = Load(path);
    if (shot.pixels.width != width || shot.pixels.height != height) {
        Fail(path + ": expected " + std::to_string(width) + " x " + std::to_string(height) +
             ", got " + std::to_string(shot.pixels.width) + " x " +
             std::to_string(shot.pixels.height));
    }
    return std::move(shot.pixels);
}

using testing_support::Near;

}  // namespace e2e
