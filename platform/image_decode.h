// Shared by the picture decoders: the size check every decoder makes before
// it allocates the pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image.h"

namespace pf::image_detail {

// Empty when width × height is acceptable, else the cause for the message.
inline std::string SizeProblem(std::uint64_t width, std::uint64_t height) {
    const std::string size = std::to_string(width) + " \u00d7 " + std::to_string(height);
    if (width == 0 || height == 0) return "empty picture (" + size + ")";
    if (width > static_cast<std::uint64_t>(kMaxImageSide) ||
        height > static_cast<std::uint64_t>(kMaxImageSide)) {
        return "picture too large (" + size + ", limit " + std::to_string(kMaxImageSide) + ")";
    }
    if (width * height > static_cast<std::uint64_t>(kMaxImagePixels)) {
        return "picture too large (" + size + ", limit " + std::to_string(kMaxImagePixels) +
               " pixels)";
    }
    return {};
}

}  // namespace pf::image_detail
