#include "platform/font.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/glyphs.h"

namespace {

using testing_support::DrawPinned;

TEST(Font, TextIsPlacedGlyphByGlyphAndSkipsOtherCharacters) {
    struct Case {
        std::string text, kept;
    } cases[] = {
        {"Lg7", "Lg7"},
        {"L\tg\n7", "Lg7"},    // control characters: no glyph, no advance
        {"7\xc3\xa9g", "7g"},  // bytes above 127 too
        {std::string("7\0L", 3), "7L"},
    };
    for (const Case& c : cases) {
        pf::Surface target(120, 24, pf::Argb(255, 0, 0, 0));
        pf::DrawState state;
        state.red = 10;
        state.green = 200;
        state.blue = 30;
        pf::DrawTextOn(target, state, c.text, 2.0f, 3.0f);
        pf::Surface want(120, 24, pf::Argb(255, 0, 0, 0));
        DrawPinned(want, c.kept, 2, 3, pf::Argb(255, 10, 200, 30));
        EXPECT_EQ(target.pixels, want.pixels) << c.kept;
    }
}

// The glyphs as drawn against rows written out by hand: catches a changed
// table, a reversed bit order or a shifted row.
TEST(Font, GlyphsAsDrawnMatchRowsWrittenOutByHand) {
    pf::Surface target(24, 16, pf::Argb(255, 0, 0, 0));
    pf::DrawTextOn(target, pf::DrawState{}, "Lg7", 0.0f, 0.0f);
    for (int y = 0; y < 16; ++y) {
        std::string drawn;
        for (int x = 0; x < 24; ++x) drawn += pf::RgbOf(target.At(x, y)) != 0 ? '#' : '.';
        EXPECT_EQ(drawn, testing_support::kPinnedRows[y]) << "row " << y;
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

// Unscaled, unturned text at fractional and clipped positions: every pixel
// shows the glyph pixel under its centre, so the text lands on the whole
// pixel below x - 0.5 rounded up.
TEST(Font, UnitScaleTextLandsOnTheWholePixelUnderThePixelCentres) {
    struct Spot {
        float at;
        int lands;
    } spots[] = {{0.0f, 0},    {2.5f, 2},   {-3.25f, -3},  {7.75f, 8}, {0.4999f, 0},
                 {0.5001f, 1}, {-0.5f, -1}, {30.001f, 30}, {55.5f, 55}};
    for (const Spot& x : spots) {
        for (const Spot& y : spots) {
            pf::Surface target(60, 40, pf::Argb(255, 0, 0, 0));
            pf::DrawState state;
            state.red = 7;
            pf::DrawTextOn(target, state, "Lg7", x.at, y.at);
            pf::Surface want(60, 40, pf::Argb(255, 0, 0, 0));
            DrawPinned(want, "Lg7", x.lands, y.lands, pf::Argb(255, 7, 255, 255));
            ASSERT_EQ(target.pixels, want.pixels) << x.at << "," << y.at;
        }
    }
}

}  // namespace
