// Three glyphs of the built-in font written out by hand, so that tests can
// expect text pixel by pixel without asking the font's own table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace testing_support {

// 'L', 'g' and '7' side by side, 8 pixels apart; '#' is ink.
inline constexpr const char* kPinnedGlyphs = "Lg7";
inline constexpr const char* kPinnedRows[16] = {
    "........................",  //
    "........................",  //
    "##..............#######.",  //
    "##..............##...##.",  //
    "##...................##.",  //
    "##.......######......##.",  //
    "##......##...##.....##..",  //
    "##......##...##....##...",  //
    "##......##...##...##....",  //
    "##......##...##...##....",  //
    "##......##...##...##....",  //
    ".######..#####....##....",  //
    ".............##.........",  //
    ".............##.........",  //
    "........######..........",  //
    "........................",  //
};

// True when glyph `c` (one of kPinnedGlyphs) has ink at column u, row v.
inline bool PinnedInk(char c, int u, int v) {
    const std::size_t cell = std::string(kPinnedGlyphs).find(c);
    return kPinnedRows[v][cell * 8 + static_cast<std::size_t>(u)] == '#';
}

// Draws `text` (of kPinnedGlyphs only) with its top-left corner at whole pixel
// (x, y) in `colour`, clipped to `target`.
inline void DrawPinned(pf::Surface& target, const std::string& text, int x, int y,
                       std::uint32_t colour) {
    for (std::size_t k = 0; k < text.size(); ++k)
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 8; ++u) {
                const int px = x + static_cast<int>(k) * 8 + u, py = y + v;
                if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
                if (PinnedInk(text[k], u, v)) target.At(px, py) = colour;
            }
}

// Checks that `shown` holds `text` in white with its top-left corner at whole
// pixel (x, y): ink in every character's 8 x 16 cell but a space's, the glyphs
// of kPinnedGlyphs pixel for pixel, and nothing white outside the cells.
inline void ExpectWhiteText(const pf::Surface& shown, const std::string& text, int x, int y) {
    const int length = static_cast<int>(text.size());
    std::vector<int> ink(text.size(), 0);
    for (int py = 0; py < shown.height; ++py) {
        for (int px = 0; px < shown.width; ++px) {
            const bool white = shown.At(px, py) == 0xFFFFFFFFu;
            const bool inside = px >= x && py >= y && px < x + 8 * length && py < y + 16;
            if (!inside) {
                ASSERT_FALSE(white) << "outside the text at " << px << "," << py;
                continue;
            }
            const int k = (px - x) / 8;
            ink[k] += white;
            const char c = text[k];
            if (std::string(kPinnedGlyphs).find(c) != std::string::npos) {
                ASSERT_EQ(white, PinnedInk(c, (px - x) % 8, py - y))
                    << "'" << c << "' at " << px << "," << py;
            }
        }
    }
    for (int k = 0; k < length; ++k)
        EXPECT_EQ(ink[k] > 0, text[k] != ' ') << "character " << k << " '" << text[k] << "'";
}

}  // namespace testing_support
