#include "platform/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/placement.h"

namespace {

// Expected picture of `text` drawn at (x, y): glyphs 8 pixels apart, only 32..127 kept.
pf::Surface Expected(const std::string& kept, int x, int y, std::uint32_t colour, int w, int h) {
    pf::Surface s(w, h, pf::Argb(255, 0, 0, 0));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::uint8_t* rows = pf::GlyphRows(static_cast<unsigned char>(kept[k]));
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 8; ++u)
                if (rows[v] & (0x80 >> u)) s.At(x + static_cast<int>(k) * 8 + u, y + v) = colour;
    }
    return s;
}

TEST(Font, TextIsPlacedGlyphByGlyphAndSkipsOtherCharacters) {
    struct Case {
        std::string text, kept;
    } cases[] = {
        {"Loading...", "Loading..."},
        {"A\tB\nC", "ABC"},    // control characters: no glyph, no advance
        {"x\xc3\xa9y", "xy"},  // bytes above 127 too
        {std::string("a\0b", 3), "ab"},
    };
    for (const Case& c : cases) {
        pf::Surface target(120, 24, pf::Argb(255, 0, 0, 0));
        pf::DrawState state;
        state.red = 10;
        state.green = 200;
        state.blue = 30;
        pf::DrawTextOn(target, state, c.text, 2.0f, 3.0f);
        pf::Surface want = Expected(c.kept, 2, 3, pf::Argb(255, 10, 200, 30), 120, 24);
        EXPECT_EQ(target.pixels, want.pixels) << c.kept;
    }
}

// A few glyphs as drawn, against rows written out by hand: catches a changed
// table, a reversed bit order or a shifted row, which pictures made from the
// table itself cannot.
TEST(Font, GlyphsAsDrawnMatchRowsWrittenOutByHand) {
    // 'L', 'g' and '7' side by side, 8 pixels apart.
    const char* const rows[16] = {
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
    pf::Surface target(24, 16, pf::Argb(255, 0, 0, 0));
    pf::DrawTextOn(target, pf::DrawState{}, "Lg7", 0.0f, 0.0f);
    for (int y = 0; y < 16; ++y) {
        std::string drawn;
        for (int x = 0; x < 24; ++x) drawn += pf::RgbOf(target.At(x, y)) != 0 ? '#' : '.';
        EXPECT_EQ(drawn, rows[y]) << "row " << y;
    }
}

TEST(Font, EveryPrintableGlyphHasInkAndSpaceHasNone) {
    for (int c = 33; c < 127; ++c) {
        const std::uint8_t* rows = pf::GlyphRows(static_cast<unsigned char>(c));
        ASSERT_NE(rows, nullptr);
        int ink = 0;
        for (int v = 0; v < 16; ++v) ink += rows[v] != 0;
        EXPECT_GT(ink, 0) << c;
    }
    const std::uint8_t* space = pf::GlyphRows(' ');
    for (int v = 0; v < 16; ++v) EXPECT_EQ(space[v], 0);
    EXPECT_EQ(pf::GlyphRows(31), nullptr);
    EXPECT_EQ(pf::GlyphRows(128), nullptr);
}

TEST(Font, TextPartlyOutsideTheBufferIsClippedExactly) {
    // The same text drawn whole into a large buffer, then compared with a small
    // buffer that only sees a window of it.
    pf::Surface whole(200, 60, pf::Argb(255, 0, 0, 0));
    pf::DrawTextOn(whole, pf::DrawState{}, "WgMQ", 50.0f, 30.0f);
    struct Case {
        float x, y;  // where the text starts relative to the small buffer
    } cases[] = {{-12.0f, 10.0f}, {10.0f, -9.0f}, {-30.0f, -14.0f}, {5000.0f, -5000.0f}};
    for (const Case& c : cases) {
        pf::Surface part(16, 16, pf::Argb(255, 0, 0, 0));
        pf::DrawTextOn(part, pf::DrawState{}, "WgMQ", c.x, c.y);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                int wx = x - static_cast<int>(c.x) + 50, wy = y - static_cast<int>(c.y) + 30;
                bool inside = wx >= 0 && wy >= 0 && wx < 200 && wy < 60;
                std::uint32_t want = inside ? whole.At(wx, wy) : pf::Argb(255, 0, 0, 0);
                ASSERT_EQ(part.At(x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
            }
        }
    }
}

// Unscaled, unturned text at fractional and clipped positions, against the
// placement rule applied pixel by pixel.
TEST(Font, UnitScaleTextMatchesThePlacementRuleAtAnyPosition) {
    const std::string text = "Hi, 0@W|";
    const float spots[] = {0.0f, 2.5f, -3.25f, 7.75f, 0.4999f, -0.5f, 30.001f, 55.5f};
    for (float x : spots) {
        for (float y : spots) {
            pf::Surface target(60, 40, pf::Argb(255, 0, 0, 0));
            pf::DrawState state;
            state.red = 7;
            pf::DrawTextOn(target, state, text, x, y);
            pf::Surface want(60, 40, pf::Argb(255, 0, 0, 0));
            for (std::size_t k = 0; k < text.size(); ++k) {
                const std::uint8_t* rows = pf::GlyphRows(static_cast<unsigned char>(text[k]));
                const pf::Placement p =
                    pf::Place(x + 8.0f * static_cast<float>(k), y, 0, 0, 8, 16, 1, 1, 0);
                for (int sy = 0; sy < want.height; ++sy) {
                    for (int sx = 0; sx < want.width; ++sx) {
                        const double u = std::floor(pf::FrameU(p, sx, sy));
                        const double v = std::floor(pf::FrameV(p, sx, sy));
                        if (u < 0 || u >= 8 || v < 0 || v >= 16) continue;
                        if (rows[static_cast<int>(v)] & (0x80u >> static_cast<int>(u))) {
                            want.At(sx, sy) = pf::Argb(255, 7, 255, 255);
                        }
                    }
                }
            }
            ASSERT_EQ(target.pixels, want.pixels) << x << "," << y;
        }
    }
}

}  // namespace
