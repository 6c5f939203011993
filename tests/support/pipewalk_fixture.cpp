/*
 * Writes the synthetic pipewalk pictures into the fixture's working folder, under the relative
 * paths the game loads: PNG tiles, floor, break and figure, plus one JPEG background.
 */
#include "tests/support/pipewalk_fixture.h"

#include "assets/picture_writer.h"

namespace testing_support {

namespace {

// Rows 0-1 and 18-19 keep the fill value 0, so they stay transparent.
pf::Surface Tile(std::uint32_t colour) {
    pf::Surface s(50, 20, 0);
    for (int y = 2; y <= 17; ++y)
        for (int x = 0; x < 50; ++x) s.At(x, y) = x == 10 ? 0xFF000000u : colour;
    return s;
}

}  // namespace

PipewalkFixture::PipewalkFixture() {
    using C = PipewalkColours;
    assets::WriteFile(dir.Path("img/back.jpg"),
                      assets::EncodeJpeg(pf::Surface(800, 600, C::kBackground), 95));
    assets::WriteFile(dir.Path("img/map/rohr.png"), assets::EncodePng(Tile(C::kPipe)));
    assets::WriteFile(dir.Path("img/map/linker_ausgang.png"),
                      assets::EncodePng(Tile(C::kLeftExit)));
    assets::WriteFile(dir.Path("img/map/rechter_ausgang.png"),
                      assets::EncodePng(Tile(C::kRightExit)));
    assets::WriteFile(dir.Path("img/rohre.png"),
                      assets::EncodePng(pf::Surface(600, 50, C::kFloor)));
    pf::Surface gap(40, 50, C::kBreak);
    // Columns 10-29 become opaque black, leaving 10 kBreak columns on each side.
    for (int y = 0; y < 50; ++y)
        for (int x = 10; x < 30; ++x) gap.At(x, y) = 0xFF000000u;
    assets::WriteFile(dir.Path("img/bruch.png"), assets::EncodePng(gap));
    pf::Surface walk(75, 21, 0);
    // Each 25-pixel cell fills columns 1-24, so its column 0 stays transparent. Subtracting the
    // cell index from kFigure gives each cell its own colour.
    for (int cell = 0; cell < 3; ++cell)
        for (int y = 0; y < 21; ++y)
            for (int x = 1; x < 25; ++x) walk.At(cell * 25 + x, y) = C::kFigure - cell;
    assets::WriteFile(dir.Path("img/walk.png"), assets::EncodePng(walk));
}

}  // namespace testing_support
