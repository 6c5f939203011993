// The drawing state of the window: colour, scale, rotation, blend mode and
// clear colour. A new window starts with the values below.
#pragma once

#include <cstdint>

namespace pf {

enum class Blend : int {
    Mask = 2,   // alpha >= 128 drawn opaque, no blending (the default)
    Alpha = 3,  // source-alpha blending
};

struct DrawState {
    std::uint8_t red = 255, green = 255, blue = 255;  // drawing colour, also the image tint
    std::uint8_t clsRed = 0, clsGreen = 0, clsBlue = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;  // degrees, clockwise on screen (y points down)
    Blend blend = Blend::Mask;

    bool White() const { return red == 255 && green == 255 && blue == 255; }
};

}  // namespace pf
