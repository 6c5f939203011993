#include "platform/font.h"

#include <algorithm>
#include <cmath>

#include "platform/placement.h"
#include "platform/window.h"

namespace pf {

namespace {

const std::uint8_t kGlyphs[96][kGlyphHeight] = {
#include "platform/font_glyphs.inc"
};

// Draws one glyph through the shared placement rule, in the drawing colour.
void DrawGlyph(Surface& target, const DrawState& state, const std::uint8_t* rows, float x,
               float y) {
    Placement p = Place(x, y, 0.0f, 0.0f, kGlyphWidth, kGlyphHeight, state.scaleX, state.scaleY,
                        state.rotation);
    if (!p.valid) return;
    std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    if (p.dux == 1 && p.dvy == 1 && p.duy == 0 && p.dvx == 0) {
        // Unscaled and unturned: the covered columns of a row are those with
        // u0 + X in [0, 8), the rows those with v0 + Y in [0, 16), the same sums
        // the general loop below tests and floors, without its span search.
        const int x0 = std::max(p.x0, 0), x1 = std::min(p.x1, target.width);
        const int y0 = std::max(p.y0, 0), y1 = std::min(p.y1, target.height);
        for (int sy = y0; sy < y1; ++sy) {
            const double v = p.v0 + sy * p.dvy;
            if (!(v >= 0 && v < kGlyphHeight)) continue;
            const unsigned bits = rows[static_cast<int>(v)];
            if (bits == 0) continue;
            std::uint32_t* row = target.Row(sy);
            for (int sx = x0; sx < x1; ++sx) {
                const double u = p.u0 + sx * p.dux;
                if (u >= 0 && u < kGlyphWidth && (bits & (0x80u >> static_cast<int>(u))) != 0) {
                    row[sx] = colour;
                }
            }
        }
        return;
    }
    int y0 = p.y0 < 0 ? 0 : p.y0, y1 = p.y1 > target.height ? target.height : p.y1;
    for (int sy = y0; sy < y1; ++sy) {
        int first = 0, last = 0;
        if (!CoveredSpan(p, sy, 0, target.width, first, last)) continue;
        std::uint32_t* row = target.Row(sy);
        for (int sx = first; sx < last; ++sx) {
            int u = static_cast<int>(std::floor(p.u0 + sx * p.dux + sy * p.duy));
            int v = static_cast<int>(std::floor(p.v0 + sx * p.dvx + sy * p.dvy));
            if (u < 0 || u >= kGlyphWidth || v < 0 || v >= kGlyphHeight) continue;
            if (rows[v] & (0x80u >> u)) row[sx] = colour;
        }
    }
}

}  // namespace

const std::uint8_t* GlyphRows(unsigned char c) {
    if (c < 32 || c > 127) return nullptr;
    return kGlyphs[c - 32];
}

void DrawTextOn(Surface& target, const DrawState& state, std::string_view text, float x, float y) {
    // The pen advances along the text's own x axis, scaled and rotated with it.
    double radians = state.rotation * 3.14159265358979323846 / 180.0;
    double stepX = std::cos(radians) * state.scaleX * kGlyphWidth;
    double stepY = std::sin(radians) * state.scaleX * kGlyphWidth;
    int advance = 0;
    for (char ch : text) {
        const std::uint8_t* rows = GlyphRows(static_cast<unsigned char>(ch));
        if (rows == nullptr) continue;  // skipped, no advance
        DrawGlyph(target, state, rows, static_cast<float>(x + stepX * advance),
                  static_cast<float>(y + stepY * advance));
        ++advance;
    }
}

void DrawText(std::string_view text, float x, float y) {
    Graphics& screen = Screen();
    DrawTextOn(screen.back, screen.state, text, x, y);
}

}  // namespace pf
