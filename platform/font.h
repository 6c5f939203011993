// The built-in 8 × 16 font: glyphs for characters 32 to 127, advance 8.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw_state.h"
#include "platform/surface.h"

namespace pf {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// Rows of the glyph for `c` (bit 7 is the leftmost pixel); nullptr outside 32..127.
const std::uint8_t* GlyphRows(unsigned char c);

// Draws `text` with its first glyph's top-left corner at (x, y), in the drawing
// colour and the current transform. Characters outside 32..127 are skipped
// without advance.
void DrawText(std::string_view text, float x, float y);
void DrawTextOn(Surface& target, const DrawState& state, std::string_view text, float x, float y);

}  // namespace pf
