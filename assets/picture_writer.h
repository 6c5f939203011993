// Encoding pictures to PNG and JPEG bytes, for the asset generator and for the
// fixtures that tests make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace assets {

using Bytes = std::vector<std::uint8_t>;

struct PngOptions {
    enum class Type { Grey, GreyAlpha, Palette, Rgb, Rgba } type = Type::Rgba;
    int bitDepth = 8;  // 8 or 16 (Palette: 8; Grey also 1, 2, 4)
    bool interlaced = false;
    bool paletteAlpha = false;  // Palette: write a tRNS chunk from the pixels' alpha
};

// Encodes `picture` (0xAARRGGBB) as PNG; throws std::runtime_error on failure.
Bytes EncodePng(const pf::Surface& picture, const PngOptions& options = {});
// Encodes the RGB of `picture` as a baseline (or progressive) JPEG, Huffman or
// arithmetic coded; `scanPerComponent`: sequential, one scan for each colour
// component instead of one interleaved scan.
Bytes EncodeJpeg(const pf::Surface& picture, int quality = 90, bool progressive = false,
                 bool grey = false, bool arithmetic = false, bool scanPerComponent = false);

void WriteFile(const std::string& path, const Bytes& bytes);  // creates parent folders

}  // namespace assets
