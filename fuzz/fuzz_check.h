// What every decoder must hold to on any input: a result whose pixels match
// its size, or no result and a cause.
#pragma once

#include <optional>
#include <string>

#include "platform/image.h"

inline void CheckDecoded(const std::optional<pf::Pixmap>& pixmap, const std::string& cause) {
    if (!pixmap) {
        if (cause.empty()) __builtin_trap();
        return;
    }
    const pf::Surface& s = pixmap->surface;
    if (s.width <= 0 || s.height <= 0 || s.width > pf::kMaxImageSide ||
        s.height > pf::kMaxImageSide ||
        s.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height)) {
        __builtin_trap();
    }
}
