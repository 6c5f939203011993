// The pictures of pipewalk, all drawn here from code with fixed seeds, so
// every build writes the same files.
//
// Level pictures are baked by the game: drawn with the mask (alpha >= 128
// opaque), grabbed, and every pure black pixel of the grab becomes open. So
// the tiles use alpha 0 or 255 only, and no solid pixel is pure black except
// the gap of the break picture, which is meant to open the floor.
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "assets/generator.h"
#include "assets/paint.h"
#include "assets/picture_writer.h"

namespace {

using paint::Canvas;
using paint::Colour;
using paint::Mix;
using paint::Rgb;
using paint::Scale;

// --- level geometry ----------------------------------------------------------

constexpr int kCellWidth = 50;
constexpr int kPieceHeight = 20;
constexpr int kBodyTop = 2;      // first row of the pipe body in a piece
constexpr int kBodyBottom = 17;  // last row
constexpr int kFloorWidth = 600;
constexpr int kFloorHeight = 50;
constexpr int kBreakWidth = 40;
constexpr int kBreakHeight = 50;
constexpr int kFigureCell = 25;
constexpr int kFigureHeight = 21;

constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kOpenBlack = 0xFF000000u;  // opaque pure black: open after the bake

// Painted steel of the level pipes.
const Colour kPipePaint = Rgb(62, 150, 136);
const Colour kFlangeSteel = Rgb(118, 128, 140);
const Colour kOutline = Rgb(18, 24, 28);

float BodyT(int y) {
    const float centre = (kBodyTop + kBodyBottom + 1) / 2.0f;
    const float radius = (kBodyBottom - kBodyTop + 1) / 2.0f;
    return (y + 0.5f - centre) / radius;
}

// The pipe body's colour in row y, the same in every column so pieces join
// without a seam; the top and bottom rows are a dark rim.
Colour PipeBody(int y) {
    if (y == kBodyBottom) return kOutline;
    const Colour c = paint::ShadeMetal(kPipePaint, BodyT(y), 1.0f);
    if (y == kBodyTop) return Mix(kOutline, c, 0.45f);
    return c;
}

// A ring around the pipe, one row taller on each side: collar or flange.
Colour Ring(Colour steel, int y, int top, int bottom, float shine) {
    if (y == bottom) return kOutline;
    const float t = (y + 0.5f - (top + bottom + 1) / 2.0f) / ((bottom - top + 1) / 2.0f);
    const Colour c = paint::ShadeMetal(steel, t, shine);
    return y == top ? Mix(kOutline, c, 0.55f) : c;
}

// Small dark specks of wear, kept off the rims.
Colour Wear(Colour c, int x, int y, std::uint32_t seed) {
    const float n = paint::Hash(x, y, seed);
    if (y > kBodyTop + 1 && y < kBodyBottom - 1 && n < 0.02f) return Scale(c, 0.84f);
    return c;
}

pf::Surface MakeStraightPipe() {
    pf::Surface s(kCellWidth, kPieceHeight, kClear);
    for (int y = kBodyTop; y <= kBodyBottom; ++y)
        for (int x = 0; x < kCellWidth; ++x) s.At(x, y) = paint::Solid(Wear(PipeBody(y), x, y, 11));
    // A coupling collar in the middle of each piece, with a bolt row.
    for (int y = kBodyTop - 1; y <= kBodyBottom + 1; ++y) {
        for (int x = 22; x <= 27; ++x) {
            Colour c = Ring(kFlangeSteel, y, kBodyTop - 1, kBodyBottom + 1, 0.8f);
            if (x == 22) c = Scale(c, 0.7f);  // shadow edge
            if (x == 27) c = Mix(c, Rgb(20, 24, 30), 0.5f);
            if (x == 24 && (y == 5 || y == 14)) c = Rgb(210, 216, 222);  // bolt heads
            if (x == 25 && (y == 6 || y == 15)) c = Rgb(60, 66, 76);
            s.At(x, y) = paint::Solid(c);
        }
    }
    return s;
}

// The piece left of a hole: the run comes in from the left and ends at the
// right with a flange and the pipe's open mouth. The piece right of a hole is
// its mirror image.
pf::Surface MakeLeftExit() {
    pf::Surface s(kCellWidth, kPieceHeight, kClear);
    constexpr int kFlangeLeft = 39, kFlangeRight = 45;
    for (int y = kBodyTop; y <= kBodyBottom; ++y)
        for (int x = 0; x < kFlangeLeft; ++x)
            s.At(x, y) = paint::Solid(Wear(PipeBody(y), x, y, 12));
    // Flange: a steel ring across the whole piece height, bolted.
    for (int y = 0; y < kPieceHeight; ++y) {
        for (int x = kFlangeLeft; x <= kFlangeRight; ++x) {
            Colour c = Ring(kFlangeSteel, y, 0, kPieceHeight - 1, 0.9f);
            if (x == kFlangeLeft) c = Scale(c, 0.65f);
            if ((x == 41 || x == 43) && (y == 2 || y == 17)) c = Rgb(212, 218, 224);
            s.At(x, y) = paint::Solid(c);
        }
    }
    // The mouth: the flange's end face seen slightly from the side, a bright
    // rim around the dark inside of the pipe.
    const float cx = 46.5f, cy = kPieceHeight / 2.0f;
    for (int y = 0; y < kPieceHeight; ++y) {
        for (int x = kFlangeRight - 1; x < kCellWidth; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float outer =
                std::pow((px - cx) / 3.2f, 2.0f) + std::pow((py - cy) / 10.0f, 2.0f);
            const float inner =
                std::pow((px - cx - 0.4f) / 1.9f, 2.0f) + std::pow((py - cy) / 7.4f, 2.0f);
            if (outer > 1.0f) {
                if (x > kFlangeRight) s.At(x, y) = kClear;
                continue;
            }
            Colour c;
            if (inner <= 1.0f) {
                // Dark inside with a faint gleam of the pipe's far wall.
                const float t = (py - cy) / 7.4f;
                c = Mix(Rgb(22, 26, 30), Rgb(40, 70, 66), paint::SmoothStep(0.2f, 0.9f, t));
            } else {
                const float t = (py - cy) / 10.0f;
                c = paint::ShadeMetal(Rgb(170, 180, 190), t, 0.6f);
            }
            s.At(x, y) = paint::Solid(c);
        }
    }
    return s;
}

pf::Surface Mirrored(const pf::Surface& in) {
    pf::Surface out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.At(x, y) = in.At(in.width - 1 - x, y);
    return out;
}

// --- floor strip and break ---------------------------------------------------

// Rows of the floor strip, top down: a steel walkway edge with a hazard band,
// then a copper pipe and a steel pipe held by brackets.
constexpr int kPlateBottom = 10;  // rows 0..10: walkway
constexpr int kCopperTop = 12, kCopperBottom = 29;
constexpr int kSteelTop = 31, kSteelBottom = 48;
constexpr int kBracketPeriod = 75;

const Colour kCopper = Rgb(176, 96, 56);
const Colour kDarkSteel = Rgb(84, 100, 122);
const Colour kWall = Rgb(30, 30, 44);

bool InBand(int y, int top, int bottom) {
    return y >= top && y <= bottom;
}

float BandT(int y, int top, int bottom) {
    return (y + 0.5f - (top + bottom + 1) / 2.0f) / ((bottom - top + 1) / 2.0f);
}

Colour CopperPipe(int x, int y) {
    const float t = BandT(y, kCopperTop, kCopperBottom);
    Colour c = paint::ShadeMetal(kCopper, t, 0.9f);
    // Green-brown tarnish in patches.
    const float tarnish = paint::SmoothStep(0.6f, 0.8f, paint::Fbm(x / 14.0f, y / 4.0f, 4, 23));
    c = Mix(c, Scale(Rgb(90, 120, 90), 0.6f + 0.4f * (1 - std::fabs(t))), 0.6f * tarnish);
    return y == kCopperBottom ? Scale(c, 0.45f) : c;
}

Colour SteelPipe(int y) {
    const Colour c = paint::ShadeMetal(kDarkSteel, BandT(y, kSteelTop, kSteelBottom), 0.7f);
    return y == kSteelBottom ? Scale(c, 0.45f) : c;
}

// The walkway's rows 0..kPlateBottom.
Colour Plate(int x, int y, float grime) {
    if (y == 0) return Rgb(206, 212, 218);
    if (y <= 2) return Scale(Rgb(150, 156, 166), y == 1 ? 1.0f : 0.85f);
    if (y <= 8) {
        const bool yellow = ((x + y) / 8) % 2 == 0;
        Colour c = yellow ? Rgb(220, 170, 40) : Rgb(40, 36, 34);
        // Worn paint: a few patches of bare steel.
        if (paint::Fbm(x / 5.0f, y / 2.0f, 3, 22) > 0.68f) c = Rgb(120, 118, 112);
        return Scale(c, grime * (y == 8 ? 0.8f : 1.0f));
    }
    if (y == 9) return Rgb(52, 54, 64);
    return Rgb(36, 36, 48);
}

Colour FloorPixel(int x, int y) {
    const float grime = 0.9f + 0.2f * paint::Fbm(x / 9.0f, y / 5.0f, 3, 21);
    if (y <= kPlateBottom) return Plate(x, y, grime);

    const int bx = ((x % kBracketPeriod) + kBracketPeriod) % kBracketPeriod;
    if (bx >= 34 && bx <= 40) {
        // Bracket: a vertical steel strap over both pipes.
        Colour c = Scale(Rgb(96, 100, 112), bx == 34 ? 1.25f : (bx == 40 ? 0.6f : 1.0f));
        if (bx == 37 && (y == 14 || y == 27 || y == 33 || y == 46)) c = Rgb(200, 204, 210);
        return Scale(c, grime);
    }
    if (InBand(y, kCopperTop, kCopperBottom)) return CopperPipe(x, y);
    if (InBand(y, kSteelTop, kSteelBottom)) return Scale(SteelPipe(y), grime);
    return Scale(kWall, grime);
}

pf::Surface MakeFloor() {
    pf::Surface s(kFloorWidth, kFloorHeight);
    for (int y = 0; y < kFloorHeight; ++y)
        for (int x = 0; x < kFloorWidth; ++x) s.At(x, y) = paint::Solid(FloorPixel(x, y));
    return s;
}

// The break: opaque pure black down the middle (open once baked), between
// torn ends of the walkway and of both pipes. Left and right of the torn ends
// the picture is clear, so the floor strip below shows unchanged wherever the
// break lands.
pf::Surface MakeBreak() {
    pf::Surface s(kBreakWidth, kBreakHeight, kClear);
    // Depth of the tear into the picture from each side, per row: ragged on
    // the walkway, a jagged slanted cut across each pipe, straight on the wall.
    auto tear = [](int y, int side) -> int {
        const std::uint32_t seed = side == 0 ? 31 : 37;
        const float wobble = paint::ValueNoise(y / 2.2f, static_cast<float>(side), seed);
        if (y <= kPlateBottom) return 7 + static_cast<int>(wobble * 4);
        if (InBand(y, kCopperTop, kCopperBottom))
            return (side == 0 ? 11 : 7) + (y - kCopperTop) * (side == 0 ? -1 : 1) / 5 +
                   static_cast<int>(wobble * 2);
        if (InBand(y, kSteelTop, kSteelBottom))
            return (side == 0 ? 7 : 11) + (y - kSteelTop) * (side == 0 ? 1 : -1) / 5 +
                   static_cast<int>(wobble * 2);
        return 5;
    };
    for (int y = 0; y < kBreakHeight; ++y) {
        const int left = tear(y, 0);                     // first open column
        const int right = kBreakWidth - 1 - tear(y, 1);  // last open column
        for (int x = 0; x < kBreakWidth; ++x) {
            if (x >= left && x <= right) {
                s.At(x, y) = kOpenBlack;
                continue;
            }
            const int fromEdge = x < left ? left - 1 - x : x - right - 1;  // 0 at the tear
            Colour c;
            bool drawn = true;
            if (y <= kPlateBottom) {
                // Torn plate: a bright ragged lip, scorched metal behind it.
                if (fromEdge == 0)
                    c = y <= 2 ? Rgb(226, 220, 204) : Rgb(170, 160, 146);
                else if (fromEdge <= 3)
                    c = Mix(Plate(x, y, 1.0f), Rgb(58, 40, 34), 0.75f - 0.2f * fromEdge);
                else
                    drawn = false;
            } else if (InBand(y, kCopperTop, kCopperBottom) || InBand(y, kSteelTop, kSteelBottom)) {
                // Broken pipe end: the dark inside, a bright cut rim, then the
                // pipe itself, scorched towards the break.
                const bool copper = InBand(y, kCopperTop, kCopperBottom);
                const int top = copper ? kCopperTop : kSteelTop;
                const int bottom = copper ? kCopperBottom : kSteelBottom;
                const bool rimRow = y == top || y == bottom;
                const Colour rim = copper ? Rgb(240, 164, 110) : Rgb(182, 198, 214);
                const Colour body = copper ? CopperPipe(x + 200, y) : SteelPipe(y);
                if (fromEdge <= 1 && !rimRow)
                    c = Mix(Rgb(26, 20, 24), Rgb(60, 40, 36), fromEdge * 0.5f);
                else if (fromEdge == 2 || (rimRow && fromEdge <= 2))
                    c = rim;
                else if (fromEdge <= 5)
                    c = Mix(body, Rgb(50, 34, 30), 0.6f - 0.12f * fromEdge);
                else
                    drawn = false;
            } else if (fromEdge <= 1) {
                c = Rgb(54, 40, 40);
            } else {
                drawn = false;  // clear: the floor strip shows
            }
            if (drawn) s.At(x, y) = paint::Solid(c);
        }
    }
    return s;
}

// --- the figure --------------------------------------------------------------

// A small worker in a hard hat and a safety vest, facing right, three walking
// cells side by side. Reference pixel (12, 10) mid-body; feet on row 20.
constexpr std::array<std::array<const char*, kFigureHeight>, 3> kFigureArt = {{
    {{
        // cell 0: standing, also the pose while no arrow is held
        ".........DDDDDD..........", "........DhhYYYYD.........", ".......DhYYYYYYYD........",
        ".......DYYYYYYYYD........", "......DyyyyyyyyyyyD......", ".......DSSSSSSSSSD.......",
        ".......DSSSSSSESSD.......", ".......DSSSSSSSSSSD......", "........DsSSSSSssD.......",
        ".........DDsssDDD........", "........DOOOOOOOOD.......", ".......DOLLooLLLLOD......",
        ".......DOOOooOOOOOD......", ".......DOOOooOOOOOD......", ".......DDOOooOOOODD......",
        "........DBBSSBBBBD.......", "........DBBbDBBBBD.......", "........DBBbDBBBBD.......",
        "........DBBbDBBBBD.......", "........DkkkDKKKKKD......", "........DDDDDDDDDDD......",
    }},
    {{
        // cell 1: near leg forward, arm swung back
        ".........DDDDDD..........", "........DhhYYYYD.........", ".......DhYYYYYYYD........",
        ".......DYYYYYYYYD........", "......DyyyyyyyyyyyD......", ".......DSSSSSSSSSD.......",
        ".......DSSSSSSESSD.......", ".......DSSSSSSSSSSD......", "........DsSSSSSssD.......",
        ".........DDsssDDD........", "........DOOOOOOOOD.......", ".......DOLLooLLLLOD......",
        ".......DOoooOOOOOOD......", ".....DDoooOOOOOOOOD......", "....DSSoDOOOOOOOODD......",
        ".....DD.DBBBBBBBBD.......", ".......DbbbDDBBBBBD......", "......DbbbD..DBBBBBD.....",
        ".....DbbbD....DBBBBD.....", "...DkkkkD......DKKKKKD...", "...DDDDDD......DDDDDDD...",
    }},
    {{
        // cell 2: far leg forward, arm swung forward
        ".........DDDDDD..........", "........DhhYYYYD.........", ".......DhYYYYYYYD........",
        ".......DYYYYYYYYD........", "......DyyyyyyyyyyyD......", ".......DSSSSSSSSSD.......",
        ".......DSSSSSSESSD.......", ".......DSSSSSSSSSSD......", "........DsSSSSSssD.......",
        ".........DDsssDDD........", "........DOOOOOOOOD.......", ".......DOLLLooLLLOD......",
        ".......DOOOOOoooOOD......", ".......DOOOOOOOoooDD.....", ".......DDOOOOOOOOoSSD....",
        "........DBBBBBBBBDDD.....", ".......DBBBBDbbbbbD......", "......DBBBBD.DbbbbbD.....",
        ".....DBBBBD...DbbbbD.....", "...DKKKKKD.....DkkkkkD...", "...DDDDDDD.....DDDDDDD...",
    }},
}};

std::uint32_t FigureColour(char key) {
    switch (key) {
        case '.':
            return kClear;
        case 'D':
            return pf::Argb(255, 30, 24, 40);  // outline
        case 'Y':
            return pf::Argb(255, 255, 204, 51);  // hard hat
        case 'h':
            return pf::Argb(255, 255, 242, 170);  // hat highlight
        case 'y':
            return pf::Argb(255, 206, 140, 24);  // brim
        case 'S':
            return pf::Argb(255, 246, 198, 152);  // skin
        case 's':
            return pf::Argb(255, 204, 146, 112);  // skin shade
        case 'E':
            return pf::Argb(255, 36, 32, 60);  // eye
        case 'O':
            return pf::Argb(255, 248, 112, 34);  // safety vest
        case 'o':
            return pf::Argb(255, 192, 76, 24);  // vest shade, arm
        case 'L':
            return pf::Argb(255, 238, 242, 222);  // reflective stripe
        case 'B':
            return pf::Argb(255, 64, 96, 196);  // trousers, near leg
        case 'b':
            return pf::Argb(255, 42, 62, 142);  // trousers, far leg
        case 'K':
            return pf::Argb(255, 120, 76, 44);  // boots
        case 'k':
            return pf::Argb(255, 84, 52, 32);  // far boot
        default:
            throw std::logic_error(std::string("figure art: unknown colour key '") + key + "'");
    }
}

pf::Surface MakeFigure() {
    pf::Surface s(kFigureCell * 3, kFigureHeight, kClear);
    for (int cell = 0; cell < 3; ++cell) {
        for (int y = 0; y < kFigureHeight; ++y) {
            const std::string row = kFigureArt[cell][y];
            if (static_cast<int>(row.size()) != kFigureCell)
                throw std::logic_error("figure art: cell " + std::to_string(cell) + " row " +
                                       std::to_string(y) + " is not 25 wide");
            for (int x = 0; x < kFigureCell; ++x)
                s.At(cell * kFigureCell + x, y) = FigureColour(row[x]);
        }
    }
    return s;
}

// --- background --------------------------------------------------------------

// A factory skyline at dusk: stars and a low moon, soft clouds lit from the
// horizon, two layers of chimneys and sheds with a few lit windows. Kept dark
// enough for the pipes in front to read clearly.
constexpr int kBackWidth = 800;
constexpr int kBackHeight = 600;

// Height of a skyline at column x: blocks, chimneys and round tanks from a
// seeded sequence. Returns the top row of the silhouette.
struct Skyline {
    std::vector<float> top;
    std::vector<int> chimneyTops;  // x of chimney tips, for smoke and lights
    std::vector<int> chimneyY;
};

Skyline MakeSkyline(int base, int minH, int maxH, std::uint32_t seed, bool chimneys) {
    Skyline s;
    s.top.assign(kBackWidth, static_cast<float>(base));
    int x = 0, n = 0;
    while (x < kBackWidth) {
        const float r = paint::Hash(n, 0, seed);
        const int w = 18 + static_cast<int>(paint::Hash(n, 1, seed) * 46);
        const float h = minH + paint::Hash(n, 2, seed) * (maxH - minH);
        if (r < 0.2f) {
            // Round tank.
            const float cx = x + w / 2.0f, rad = w / 2.0f;
            for (int i = x; i < x + w && i < kBackWidth; ++i) {
                const float dx = (i + 0.5f - cx) / rad;
                s.top[i] =
                    std::min(s.top[i],
                             base - h * 0.6f - rad * 0.5f * std::sqrt(std::max(0.0f, 1 - dx * dx)));
            }
        } else {
            // Shed with a saw-tooth or flat roof.
            const bool saw = r < 0.55f;
            for (int i = x; i < x + w && i < kBackWidth; ++i) {
                const float tooth = saw ? ((i - x) % 12) * 0.7f : 0.0f;
                s.top[i] = std::min(s.top[i], base - h + tooth);
            }
        }
        if (chimneys && paint::Hash(n, 3, seed) < 0.45f) {
            const int cx = x + static_cast<int>(paint::Hash(n, 4, seed) * w);
            const int cw = 4 + static_cast<int>(paint::Hash(n, 5, seed) * 5);
            const float ch = h + 40 + paint::Hash(n, 6, seed) * 70;
            for (int i = cx; i < cx + cw && i < kBackWidth; ++i)
                s.top[i] = std::min(s.top[i], base - ch);
            s.chimneyTops.push_back(cx + cw / 2);
            s.chimneyY.push_back(static_cast<int>(base - ch));
        }
        x += w + static_cast<int>(paint::Hash(n, 7, seed) * 10);
        ++n;
    }
    return s;
}

pf::Surface MakeBackground() {
    Canvas c(kBackWidth, kBackHeight);
    const std::vector<paint::Stop> sky = {
        {0.00f, Rgb(10, 12, 32)},  {0.30f, Rgb(28, 28, 64)},  {0.55f, Rgb(64, 44, 88)},
        {0.72f, Rgb(120, 66, 84)}, {0.80f, Rgb(158, 88, 74)}, {0.86f, Rgb(176, 108, 72)},
        {1.00f, Rgb(120, 70, 60)},
    };
    for (int y = 0; y < kBackHeight; ++y)
        for (int x = 0; x < kBackWidth; ++x) c.At(x, y) = paint::Ramp(sky, y / 600.0f);

    // Stars, thinning towards the horizon.
    c.Stars(330, 0.0016f, 101, [](int, int) { return false; });

    // A low moon with a soft halo and faint markings.
    const float mx = 612, my = 150, mr = 22;
    c.Glow(mx, my, 150, Rgb(180, 160, 200), 0.18f);
    c.FillCircle(mx, my, mr, Rgb(212, 204, 184));
    for (int y = static_cast<int>(my - mr); y <= static_cast<int>(my + mr); ++y) {
        for (int x = static_cast<int>(mx - mr); x <= static_cast<int>(mx + mr); ++x) {
            const float d = std::hypot(x + 0.5f - mx, y + 0.5f - my) / mr;
            if (d > 1) continue;
            const float marks =
                paint::SmoothStep(0.55f, 0.7f, paint::Fbm(x / 7.0f, y / 7.0f, 3, 111));
            const float limb = paint::SmoothStep(0.6f, 1.0f, d);
            c.At(x, y) = Scale(c.At(x, y), 1 - 0.12f * marks - 0.15f * limb);
        }
    }

    // Clouds: stretched noise, lit pink-orange from below near the horizon.
    for (int y = 0; y < 470; ++y) {
        for (int x = 0; x < kBackWidth; ++x) {
            const float n = paint::Fbm(x / 260.0f, y / 55.0f, 5, 121);
            const float band = paint::SmoothStep(30, 140, y) * (1 - paint::SmoothStep(380, 470, y));
            const float density = paint::SmoothStep(0.48f, 0.74f, n) * band;
            if (density <= 0) continue;
            const float under = paint::Fbm(x / 260.0f, (y + 6) / 55.0f, 5, 121);
            const float lit = paint::Clamp01((n - under) * 6 + 0.5f);  // brighter undersides
            const float warm = paint::SmoothStep(120, 460, y);
            Colour cloud = Mix(Rgb(50, 42, 84), Rgb(176, 104, 112), warm * (0.35f + 0.65f * lit));
            c.Blend(x, y, cloud, density * 0.75f);
        }
    }

    // Haze above the horizon.
    for (int y = 360; y < 520; ++y) {
        const float a = 0.35f * std::exp(-std::pow((y - 470) / 45.0f, 2.0f));
        for (int x = 0; x < kBackWidth; ++x) c.Blend(x, y, Rgb(196, 120, 84), a);
    }

    // Far skyline: hazy violet, with smoke from its chimneys.
    const Skyline far = MakeSkyline(470, 18, 60, 131, true);
    for (std::size_t i = 0; i < far.chimneyTops.size(); ++i) {
        float sx = static_cast<float>(far.chimneyTops[i]);
        float sy = static_cast<float>(far.chimneyY[i]);
        for (int k = 0; k < 26; ++k) {
            const float wob = paint::ValueNoise(k / 4.0f, static_cast<float>(i), 141) - 0.5f;
            c.Glow(sx, sy, 7 + k * 1.3f, Rgb(120, 92, 118), 0.12f * (1 - k / 26.0f));
            sx += 3.2f + wob * 2;
            sy -= 1.4f + wob;
        }
    }
    for (int x = 0; x < kBackWidth; ++x) {
        const float top = far.top[x];
        for (int y = static_cast<int>(top); y < kBackHeight; ++y) {
            const float cover = y == static_cast<int>(top) ? 1 - (top - std::floor(top)) : 1.0f;
            const Colour col =
                Mix(Rgb(70, 48, 84), Rgb(52, 38, 70), paint::SmoothStep(440, 540, y));
            c.Blend(x, y, col, cover);
        }
    }

    // Near skyline: dark sheds with lit windows and red lights on the chimneys.
    const Skyline near = MakeSkyline(520, 24, 80, 151, true);
    for (int x = 0; x < kBackWidth; ++x) {
        const float top = near.top[x];
        for (int y = static_cast<int>(top); y < kBackHeight; ++y) {
            const float cover = y == static_cast<int>(top) ? 1 - (top - std::floor(top)) : 1.0f;
            Colour col = Mix(Rgb(34, 28, 50), Rgb(22, 20, 34), paint::SmoothStep(480, 600, y));
            // Rim light on the roof edges from the glowing sky.
            if (y - top < 1.5f) col = Mix(col, Rgb(130, 80, 80), 0.5f);
            c.Blend(x, y, col, cover);
        }
    }
    for (int wy = 0; wy < 40; ++wy) {
        for (int wx = 0; wx < kBackWidth / 7; ++wx) {
            const int x = wx * 7 + 2, y = 440 + wy * 6;
            if (y < near.top[x] + 6 || y < near.top[x + 2] + 6 || y > 540) continue;
            if (paint::Hash(wx, wy, 161) > 0.16f) continue;
            const Colour lamp =
                paint::Hash(wx, wy, 162) < 0.8f ? Rgb(240, 180, 90) : Rgb(150, 200, 230);
            const float a = 0.55f + 0.4f * paint::Hash(wx, wy, 163);
            c.FillRect(static_cast<float>(x), static_cast<float>(y), x + 3.0f, y + 2.0f, lamp, a);
            c.Glow(x + 1.5f, y + 1.0f, 7, lamp, 0.12f);
        }
    }
    for (std::size_t i = 0; i < near.chimneyTops.size(); ++i) {
        const float x = near.chimneyTops[i] + 0.5f, y = near.chimneyY[i] - 1.5f;
        c.Glow(x, y, 9, Rgb(255, 60, 40), 0.45f);
        c.FillCircle(x, y, 1.3f, Rgb(255, 110, 80));
    }

    // A faint ground mist along the bottom.
    for (int y = 500; y < kBackHeight; ++y) {
        for (int x = 0; x < kBackWidth; ++x) {
            const float m = paint::Fbm(x / 90.0f, y / 18.0f, 4, 171);
            c.Blend(x, y, Rgb(96, 70, 96),
                    0.25f * paint::SmoothStep(0.45f, 0.8f, m) * paint::SmoothStep(500, 560, y));
        }
    }

    c.Vignette(0.45f);
    return c.ToSurface(true);
}

// --- writing -----------------------------------------------------------------

void Write(const std::filesystem::path& outDir, const char* name, const assets::Bytes& bytes) {
    assets::WriteFile((outDir / name).string(), bytes);
}

void MakePipewalk(const std::filesystem::path& outDir) {
    Write(outDir, "img/back.jpg", assets::EncodeJpeg(MakeBackground(), 90));
    const pf::Surface leftExit = MakeLeftExit();
    Write(outDir, "img/map/rohr.png", assets::EncodePng(MakeStraightPipe()));
    Write(outDir, "img/map/linker_ausgang.png", assets::EncodePng(leftExit));
    Write(outDir, "img/map/rechter_ausgang.png", assets::EncodePng(Mirrored(leftExit)));
    Write(outDir, "img/rohre.png", assets::EncodePng(MakeFloor()));
    Write(outDir, "img/bruch.png", assets::EncodePng(MakeBreak()));
    Write(outDir, "img/walk.png", assets::EncodePng(MakeFigure()));
}

[[maybe_unused]] const bool registered = assets::RegisterGenerator("pipewalk", &MakePipewalk);

}  // namespace
