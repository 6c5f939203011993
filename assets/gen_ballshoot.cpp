// The pictures and sounds of ballshoot, all made here from code with fixed
// seeds, so every build writes the same files.
//
// What the game relies on: the window is 640 × 480 and the floor line is
// y 400; the player picture's top-left is at (playerX, 336), so its cells
// stand on row 63; a shot's left edge is the middle of the player's cell and
// the column the hit test uses; the ball picture's height is the side of the
// first ball's collision box and it is drawn centred, turned and scaled.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/ballshoot_sound.h"
#include "assets/generator.h"
#include "assets/paint.h"
#include "assets/picture_writer.h"
#include "assets/sound_writer.h"
#include "assets/synth.h"

namespace {

using paint::Canvas;
using paint::Colour;
using paint::Layer;
using paint::Mix;
using paint::Rgb;
using paint::Scale;

constexpr float kPi = 3.14159265358979f;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFloorY = 400;

constexpr int kBallSize = 48;
constexpr int kShotWidth = 3;
constexpr int kShotHeight = 20;
constexpr int kCellWidth = 48;
constexpr int kCellHeight = 64;
constexpr int kWalkCells = 8;  // per direction

// Everything is lit from the upper left and a little from the viewer.
struct Vec3 {
    float x, y, z;
};

Vec3 Normalised(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

const Vec3 kLight = Normalised({-0.45f, -0.62f, 0.64f});
const Vec3 kHalfway = Normalised({kLight.x, kLight.y, kLight.z + 1});

const Colour kWhite = Rgb(255, 255, 255);
const Colour kInk = Rgb(26, 18, 38);  // outlines

// --- the ball ----------------------------------------------------------------

// A glossy beach ball: six panels round a white cap, its pole tilted towards
// the upper left so the panels curve, shaded as a sphere. (u, v) is the point
// on the disc, -1..1; `turn` (radians) turns the pattern, not the light.
Colour BallSurface(float u, float v, float turn) {
    const float z = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
    const Vec3 n{u, v, z};
    const float cs = std::cos(turn), sn = std::sin(turn);
    const Vec3 p{u * cs + v * sn, -u * sn + v * cs, z};

    const Vec3 pole = Normalised({-0.32f, -0.40f, 0.86f});
    const Vec3 e1 = Normalised({1 - pole.x * pole.x, -pole.x * pole.y, -pole.x * pole.z});
    const Vec3 e2{pole.y * e1.z - pole.z * e1.y, pole.z * e1.x - pole.x * e1.z,
                  pole.x * e1.y - pole.y * e1.x};
    const float lat = Dot(p, pole);
    const Colour kChalk = Rgb(232, 226, 214);
    static const std::array<Colour, 6> kPanels = {Rgb(226, 40, 50), kChalk, Rgb(250, 190, 30),
                                                  Rgb(226, 40, 50), kChalk, Rgb(250, 190, 30)};
    Colour base;
    float seam = 0;  // 0..1, darkening along the panel edges
    constexpr float kCap = 0.95f;
    if (lat > kCap) {
        base = Rgb(40, 108, 220);
        seam = paint::SmoothStep(0.018f, 0.0f, lat - kCap);
    } else {
        const float lon = std::atan2(Dot(p, e2), Dot(p, e1)) + kPi;  // 0..2π
        const float sector = lon / (2 * kPi) * 6;
        const int index = std::min(5, static_cast<int>(sector));
        base = kPanels[index];
        const float across = std::sqrt(std::max(0.0f, 1 - lat * lat));  // circle of latitude
        const float edge = std::fabs(sector - std::round(sector)) * (2 * kPi / 6) * across;
        seam = std::max(paint::SmoothStep(0.030f, 0.0f, edge),
                        paint::SmoothStep(0.018f, 0.0f, kCap - lat));
    }
    base = Mix(base, Scale(base, 0.55f), seam * 0.8f);

    const float diffuse = std::max(0.0f, Dot(n, kLight));
    Colour c = Scale(base, 0.30f + 0.80f * diffuse);
    c = Mix(c, Scale(Rgb(255, 170, 120), 0.5f), 0.22f * std::max(0.0f, v) * (1 - z));  // floor
    c = Scale(c, 0.72f + 0.28f * paint::SmoothStep(0.0f, 0.45f, z));                   // rim
    const float h = std::max(0.0f, Dot(n, kHalfway));
    c = Mix(c, kWhite, 0.9f * std::pow(h, 60.0f) + 0.12f * std::pow(h, 6.0f));
    return c;
}

template <typename Target>
void DrawBall(Target& target, float cx, float cy, float radius, float turn) {
    paint::FillShaded(
        target, cx - radius, cy - radius, cx + radius, cy + radius, 1.0f,
        [&](float x, float y) {
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        },
        [&](float x, float y) { return BallSurface((x - cx) / radius, (y - cy) / radius, turn); });
}

pf::Surface MakeBall() {
    Layer layer(kBallSize, kBallSize);
    DrawBall(layer, kBallSize / 2.0f, kBallSize / 2.0f, kBallSize / 2.0f - 0.5f, 0.0f);
    return layer.ToSurface();
}

// --- the shot ----------------------------------------------------------------

// A thin energy bolt: a white-hot core in the left two columns (the left one
// is the column the hit test uses), a blue fringe in the third, a rounded tip
// at the top and a tail that cools and fades towards the bottom.
Colour ShotColour(float along, bool core) {
    return core ? Mix(Rgb(255, 255, 244), Rgb(150, 236, 255), paint::SmoothStep(0.3f, 1.0f, along))
                : Mix(Rgb(150, 232, 255), Rgb(60, 140, 255), along);
}

pf::Surface MakeShot() {
    Layer layer(kShotWidth, kShotHeight);
    for (int y = 0; y < kShotHeight; ++y) {
        const float along = y / (kShotHeight - 1.0f);
        const float tail = 1 - 0.9f * paint::SmoothStep(0.6f, 1.0f, along);
        for (int x = 0; x < kShotWidth; ++x) {
            const bool core = x < 2;
            float alpha = (core ? 1.0f : 0.45f) * tail;
            if (y == 0) alpha *= core ? 0.7f : 0.2f;  // rounded tip
            if (y == 1 && !core) alpha *= 0.6f;
            layer.Blend(x, y, ShotColour(along, core), alpha);
        }
    }
    return layer.ToSurface();
}

// A long beam of the same look for the title picture, its core at column x.
void DrawBeam(Canvas& canvas, float x, float top, float bottom) {
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
        const float along = (y - top) / (bottom - top);
        const float fade = 1 - 0.8f * paint::SmoothStep(0.6f, 1.0f, along);
        for (int dx = -6; dx <= 7; ++dx) {
            const float d = std::fabs(dx - 0.5f);
            const bool core = dx == 0 || dx == 1;
            const float alpha = core ? 1.0f : 0.55f * std::exp(-d * d / 6.0f);
            canvas.Blend(static_cast<int>(x) + dx, y, ShotColour(along, core), alpha * fade);
        }
    }
}

// --- the player --------------------------------------------------------------

struct Vec {
    float x, y;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, float k) {
    return {a.x * k, a.y * k};
}
// A unit vector `degrees` from straight down, positive towards the facing side.
Vec Down(float degrees) {
    const float a = degrees * kPi / 180;
    return {std::sin(a), std::cos(a)};
}

// One round part of the figure: a capsule from a (radius ra) to b (radius rb),
// a disc when a == b, cut off below `clipBelow`.
struct Part {
    Vec a, b;
    float ra, rb;
    Colour colour;
    bool shaded = true;
    bool outlined = true;
    float clipBelow = 1e9f;
};

// Parts drawn together: all outlines first, then the fills, so a limb shows
// no outline at its own joints but does against what lies behind it.
using Group = std::vector<Part>;

// Where the sample (x, y) lies on the part: the offset from the axis and the
// radius there; false when outside the part grown by `grow`.
bool OnPart(const Part& part, float x, float y, float grow, Vec& offset, float& radius) {
    if (y > part.clipBelow + grow) return false;
    const Vec ab = part.b - part.a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = 0;
    if (len2 > 0)
        t = std::clamp(((x - part.a.x) * ab.x + (y - part.a.y) * ab.y) / len2, 0.0f, 1.0f);
    offset = Vec{x, y} - (part.a + ab * t);
    radius = part.ra + (part.rb - part.ra) * t;
    return offset.x * offset.x + offset.y * offset.y <= (radius + grow) * (radius + grow);
}

Colour ShadePart(const Part& part, Vec offset, float radius, bool mirrored) {
    if (!part.shaded) return part.colour;
    const float nx = offset.x / radius * (mirrored ? -1 : 1), ny = offset.y / radius;
    const Vec3 n{nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny))};
    const float diffuse = std::max(0.0f, Dot(n, kLight));
    Colour c = Scale(part.colour, 0.42f + 0.72f * diffuse);
    const float h = std::max(0.0f, Dot(n, kHalfway));
    return Mix(c, kWhite, 0.25f * std::pow(h, 24.0f));
}

// Draws the groups in order onto `target`; a figure point p lands at
// origin + p × scale, mirrored about the cell's middle when `mirrored`.
template <typename Target>
void DrawFigure(Target& target, const std::vector<Group>& groups, float ox, float oy, float scale,
                bool mirrored) {
    constexpr float kOutline = 1.15f;
    auto toFigure = [&](float x, float y) {
        const float fx = (x - ox) / scale;
        return Vec{mirrored ? kCellWidth - fx : fx, (y - oy) / scale};
    };
    // Fills the part, grown by `grow`, with shade(figure point).
    auto fill = [&](const Part& part, float grow, auto&& shade) {
        const float r = std::max(part.ra, part.rb) + grow + 1;
        float x0 = std::min(part.a.x, part.b.x) - r, x1 = std::max(part.a.x, part.b.x) + r;
        if (mirrored) {
            x0 = kCellWidth - x0;
            x1 = kCellWidth - x1;
            std::swap(x0, x1);
        }
        const float y0 = std::min(part.a.y, part.b.y) - r, y1 = std::max(part.a.y, part.b.y) + r;
        paint::FillShaded(
            target, ox + x0 * scale, oy + y0 * scale, ox + x1 * scale, oy + y1 * scale, 1.0f,
            [&](float x, float y) {
                Vec offset;
                float radius;
                const Vec p = toFigure(x, y);
                return OnPart(part, p.x, p.y, grow, offset, radius);
            },
            [&](float x, float y) { return shade(toFigure(x, y)); });
    };
    for (const Group& group : groups) {
        for (const Part& part : group)
            if (part.outlined) fill(part, kOutline, [](Vec) { return kInk; });
        for (const Part& part : group) {
            fill(part, 0, [&](Vec p) {
                Vec offset;
                float radius;
                OnPart(part, p.x, p.y, 0, offset, radius);
                return ShadePart(part, offset, radius, mirrored);
            });
        }
    }
}

// The figure's colours.
const Colour kSkin = Rgb(246, 196, 158);
const Colour kHair = Rgb(92, 52, 34);
const Colour kCap = Rgb(214, 52, 48);
const Colour kCapBrim = Rgb(160, 30, 36);
const Colour kJacket = Rgb(34, 168, 150);
const Colour kJacketFar = Rgb(22, 120, 110);
const Colour kTrousers = Rgb(56, 70, 150);
const Colour kTrousersFar = Rgb(38, 48, 108);
const Colour kBoot = Rgb(130, 74, 44);
const Colour kBootFar = Rgb(94, 52, 32);
const Colour kGlove = Rgb(240, 238, 228);
const Colour kBelt = Rgb(70, 44, 32);

// The figure, facing right, at walk phase `phase` (0..1, one cycle of two
// steps). Phase 0 has both legs straight, one forward and one back: the
// contact pose, which also serves as the standing pose. The legs fix the
// height: the lower foot always stands on the bottom row of the cell.
std::vector<Group> WalkingFigure(float phase) {
    const float phi = 2 * kPi * phase + kPi / 2;
    constexpr float kThigh = 11.0f, kShin = 10.5f, kFoot = 4.6f, kBootRadius = 2.5f;

    struct Leg {
        Vec hip, knee, ankle, toe;
    };
    auto leg = [&](float p) {
        const float swing = std::cos(p);  // > 0 while the leg swings forward
        const float thigh = 24 * std::sin(p);
        const float shin = thigh - 52 * std::max(0.0f, swing) * std::max(0.0f, swing);
        const float foot = swing > 0 ? shin * 0.6f : 0.0f;  // flat while it carries
        Leg l;
        l.hip = {0, 0};
        l.knee = l.hip + Down(thigh) * kThigh;
        l.ankle = l.knee + Down(shin) * kShin;
        const float f = foot * kPi / 180;
        l.toe = l.ankle + Vec{std::cos(f), -std::sin(f)} * kFoot;
        return l;
    };
    Leg near = leg(phi), far = leg(phi + kPi);
    const float lowest = std::max({near.ankle.y, near.toe.y, far.ankle.y, far.toe.y});
    const Vec hip{22.5f, kCellHeight + 0.4f - kBootRadius - lowest};
    auto place = [&](Leg& l) {
        l.hip = l.hip + hip;
        l.knee = l.knee + hip;
        l.ankle = l.ankle + hip;
        l.toe = l.toe + hip;
    };
    place(near);
    place(far);

    const Vec up = Down(180 - 6);  // the body leans a little forward
    const Vec neck = hip + up * 15.5f;
    const Vec shoulder = hip + up * 13.0f;
    const Vec head = neck + Vec{1.6f, -7.6f};
    auto arm = [&](float p) {
        const float upper = -26 * std::sin(p) + 4;
        const float fore = upper + 34 + 14 * std::max(0.0f, std::sin(p + kPi));
        const Vec elbow = shoulder + Down(upper) * 8.0f;
        return std::array<Vec, 3>{shoulder, elbow, elbow + Down(fore) * 7.0f};
    };
    const auto nearArm = arm(phi), farArm = arm(phi + kPi);

    auto legGroup = [&](const Leg& l, bool isNear) {
        const Colour cloth = isNear ? kTrousers : kTrousersFar;
        const Colour boot = isNear ? kBoot : kBootFar;
        return Group{{l.hip, l.knee, 3.6f, 3.0f, cloth},
                     {l.knee, l.ankle, 3.0f, 2.6f, cloth},
                     {l.ankle + Vec{-0.8f, 0}, l.toe, kBootRadius, 2.2f, boot}};
    };
    auto armGroup = [&](const std::array<Vec, 3>& a, bool isNear) {
        const Colour sleeve = isNear ? kJacket : kJacketFar;
        return Group{{a[0], a[1], 2.9f, 2.5f, sleeve},
                     {a[1], a[2], 2.5f, 2.2f, sleeve},
                     {a[2], a[2], 2.6f, 2.6f, isNear ? kGlove : Scale(kGlove, 0.78f)}};
    };
    Group torso{{hip, neck + up * -1.0f, 6.0f, 6.8f, kJacket},
                {hip + Vec{-4.4f, 0.3f}, hip + Vec{4.4f, -0.2f}, 1.3f, 1.3f, kBelt, true, false},
                {neck + Vec{-2.2f, 1.5f}, neck + Vec{3.6f, 0.9f}, 1.8f, 1.8f, Scale(kJacket, 1.12f),
                 true, false}};
    Group headGroup{
        {head + Vec{-4.6f, 0.6f}, head + Vec{-4.6f, 0.6f}, 4.6f, 4.6f, kHair},  // back hair
        {head, head, 7.6f, 7.6f, kSkin},
        {head + Vec{7.4f, 1.0f}, head + Vec{7.4f, 1.0f}, 1.5f, 1.5f, kSkin},  // nose
        {head + Vec{-0.8f, 0.6f}, head + Vec{-0.8f, 0.6f}, 1.7f, 1.7f, Scale(kSkin, 0.85f), true,
         false},                                                                            // ear
        {head + Vec{3.8f, -0.2f}, head + Vec{3.8f, 0.9f}, 1.0f, 1.0f, kInk, false, false},  // eye
        {head + Vec{0.2f, -1.0f}, head + Vec{0.2f, -1.0f}, 8.2f, 8.2f, kCap, true, true,
         head.y - 2.2f},                                                            // cap
        {head + Vec{3.0f, -2.6f}, head + Vec{10.6f, -1.6f}, 1.4f, 1.2f, kCapBrim},  // brim
    };
    return {armGroup(farArm, false), legGroup(far, false),   torso, headGroup,
            legGroup(near, true),    armGroup(nearArm, true)};
}

// 16 cells of 48 × 64: walking right in 0..7, walking left in 8..15 (the same
// steps mirrored, lit from the same side).
pf::Surface MakePlayer() {
    pf::Surface sheet(kCellWidth * kWalkCells, kCellHeight * 2);
    for (int row = 0; row < 2; ++row) {
        for (int cell = 0; cell < kWalkCells; ++cell) {
            // Each cell on its own layer, so the boots, which reach a little
            // below the bottom row, are cut there and not drawn into the next row.
            Layer one(kCellWidth, kCellHeight);
            DrawFigure(one, WalkingFigure(static_cast<float>(cell) / kWalkCells), 0, 0, 1.0f,
                       row == 1);
            const pf::Surface pixels = one.ToSurface();
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < kCellWidth; ++x)
                    sheet.At(cell * kCellWidth + x, row * kCellHeight + y) = pixels.At(x, y);
        }
    }
    return sheet;
}

// --- the scene: dusk over the mountains, a stone terrace as the floor --------

// A mountain range: seeded peaks with straight flanks and a little crag
// noise. Each point belongs to the peak that rises highest above it.
struct Range {
    struct Peak {
        float x, height, left, right;  // flank slopes, pixels down per pixel across
    };
    std::vector<Peak> peaks;
    float base;
    std::uint32_t seed;

    Range(float baseY, float minHeight, float maxHeight, float spacing, std::uint32_t s)
        : base(baseY), seed(s) {
        for (int n = 0; (n - 1) * spacing < kWidth + spacing; ++n) {
            const float x = -spacing + (n + 0.2f + 0.6f * paint::Hash(n, 0, seed)) * spacing;
            const float h = minHeight + (maxHeight - minHeight) * paint::Hash(n, 1, seed);
            peaks.push_back({x, h, 0.5f + 0.6f * paint::Hash(n, 2, seed),
                             0.5f + 0.6f * paint::Hash(n, 3, seed)});
        }
    }
    float Rise(const Peak& p, float x) const {
        return p.height - std::fabs(x - p.x) * (x < p.x ? p.left : p.right);
    }
    const Peak& Owner(float x) const {
        const Peak* best = &peaks.front();
        for (const Peak& p : peaks)
            if (Rise(p, x) > Rise(*best, x)) best = &p;
        return *best;
    }
    float Top(float x) const {
        const float crags = 9 * (paint::Fbm(x / 14.0f, 0.5f, 4, seed + 1) - 0.5f);
        return base - Rise(Owner(x), x) + crags;
    }
};

// Blends `colour(x, y)` below the line top(x), anti-aliased along the line.
template <typename Top, typename Shade>
void FillBelow(Canvas& c, int bottom, Top top, Shade colour) {
    for (int x = 0; x < c.Width(); ++x) {
        const float t = top(x + 0.5f);
        for (int y = std::max(0, static_cast<int>(t)); y < bottom; ++y) {
            const float cover = paint::Clamp01(y + 1 - t);
            c.Blend(x, y, colour(x, y), cover);
        }
    }
}

void PaintSky(Canvas& c) {
    const std::vector<paint::Stop> sky = {
        {0.00f, Rgb(6, 8, 26)},      {0.30f, Rgb(18, 22, 60)},   {0.55f, Rgb(48, 40, 98)},
        {0.72f, Rgb(112, 66, 118)},  {0.84f, Rgb(196, 104, 98)}, {0.93f, Rgb(238, 150, 96)},
        {1.00f, Rgb(250, 190, 120)},
    };
    for (int y = 0; y < kFloorY; ++y)
        for (int x = 0; x < kWidth; ++x) c.At(x, y) = paint::Ramp(sky, y / 380.0f);

    // Stars, thinning towards the horizon, none behind the score line.
    c.Stars(260, 0.0022f, 201, [](int x, int y) { return x < 250 && y < 30; });

    // Long thin clouds, lit pink and orange from below.
    for (int y = 110; y < 330; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float n = paint::Fbm(x / 210.0f, y / 16.0f, 5, 211);
            const float band =
                paint::SmoothStep(110, 170, y) * (1 - paint::SmoothStep(290, 330, y));
            const float density = paint::SmoothStep(0.56f, 0.78f, n) * band;
            if (density <= 0) continue;
            const float under = paint::Fbm(x / 210.0f, (y + 3) / 16.0f, 5, 211);
            const float lit = paint::Clamp01((n - under) * 5 + 0.5f);
            const float warm = paint::SmoothStep(150, 320, y);
            const Colour cloud =
                Mix(Rgb(70, 52, 108), Rgb(250, 150, 130), warm * (0.3f + 0.7f * lit));
            c.Blend(x, y, cloud, density * 0.7f);
        }
    }
}

// A range in `high` fading to `low` towards its foot, the flanks turned away
// from the afterglow on the right in shadow, with a thin rim of light on the ridge.
void PaintRange(Canvas& c, const Range& range, Colour high, Colour low, float lowY, Colour rim) {
    FillBelow(
        c, kFloorY, [&](float x) { return range.Top(x); },
        [&](int x, int y) {
            const float t = range.Top(x + 0.5f);
            // Below a saddle the crease between two peaks leans under the
            // left one, as the next peak's flank comes forward.
            const Range::Peak& peak = range.Owner(x + 0.5f + 0.5f * (y - t));
            const float peakY = range.base - peak.height;
            // The line between the lit and the shaded flank runs down from the
            // summit, leaning and wandering a little.
            const float wander = 10 * (paint::ValueNoise(y / 12.0f, peak.x, range.seed + 2) - 0.5f);
            const bool shaded = x + 0.5f < peak.x + (y - peakY) * 0.35f + wander;
            const float grain = paint::Fbm(x / 30.0f, y / 18.0f, 3, range.seed + 3);
            Colour rock = Mix(high, low, paint::SmoothStep(peakY, lowY, y));
            rock = Scale(rock, (shaded ? 0.8f : 1.04f) + 0.12f * grain);
            return Mix(rim, rock, paint::SmoothStep(0, 1.6f, y - t));
        });
}

void Haze(Canvas& c, int from, int to, Colour colour, float strength) {
    for (int y = from; y < to; ++y) {
        const float a = strength * paint::SmoothStep(from, to, y);
        for (int x = 0; x < kWidth; ++x) c.Blend(x, y, colour, a);
    }
}

// A crescent moon with a faint halo.
void PaintMoon(Canvas& c) {
    const float mx = 548, my = 74, mr = 17;
    c.Glow(mx, my, 120, Rgb(160, 150, 220), 0.16f);
    paint::FillShaded(
        c, mx - mr, my - mr, mx + mr, my + mr, 1.0f,
        [&](float x, float y) {
            const float dx = x - mx, dy = y - my;
            const float ex = x - (mx + 7.5f), ey = y - (my - 4.5f);
            return dx * dx + dy * dy <= mr * mr && ex * ex + ey * ey > 15.5f * 15.5f;
        },
        [](float, float) { return Rgb(250, 238, 206); });
}

void PaintMountains(Canvas& c) {
    PaintRange(c, Range(330, 70, 170, 170, 221), Rgb(100, 78, 142), Rgb(156, 98, 134), 390,
               Rgb(220, 156, 180));
    Haze(c, 240, kFloorY, Rgb(232, 150, 120), 0.45f);
    PaintRange(c, Range(372, 40, 100, 120, 231), Rgb(64, 46, 98), Rgb(106, 64, 104), 400,
               Rgb(196, 124, 146));
    Haze(c, 320, kFloorY, Rgb(220, 130, 110), 0.35f);
    // Near hills with a fringe of pines.
    auto ground = [](float x) { return 378 - 16 * paint::Fbm(x / 80.0f, 3.3f, 3, 241); };
    std::vector<float> hill(kWidth);
    for (int x = 0; x < kWidth; ++x) hill[x] = ground(x + 0.0f);
    for (int n = 0; n < 120; ++n) {
        const float tx = paint::Hash(n, 0, 242) * (kWidth + 20) - 10;
        const float height = 9 + 17 * paint::Hash(n, 1, 242);
        const float half = height * 0.28f;
        const float base = ground(tx) + 2;
        for (int x = static_cast<int>(tx - half); x <= static_cast<int>(tx + half); ++x) {
            if (x < 0 || x >= kWidth) continue;
            const float top = base - height * (1 - std::fabs(x + 0.5f - tx) / half);
            hill[x] = std::min(hill[x], top);
        }
    }
    FillBelow(
        c, kFloorY, [&](float x) { return hill[std::clamp(static_cast<int>(x), 0, kWidth - 1)]; },
        [](int, int y) {
            return Mix(Rgb(40, 28, 56), Rgb(56, 36, 62), paint::SmoothStep(360, 400, y));
        });
    // Lit windows of a village in the valley.
    for (int n = 0; n < 26; ++n) {
        const float x = 20 + paint::Hash(n, 0, 251) * 600;
        const float y = 386 + paint::Hash(n, 1, 251) * 10;
        if (y < hill[static_cast<int>(x)] + 4) continue;
        const Colour lamp = paint::Hash(n, 2, 251) < 0.8f ? Rgb(255, 200, 110) : Rgb(180, 220, 255);
        c.Glow(x, y, 6, lamp, 0.25f);
        c.FillRect(x - 1, y - 1, x + 1, y + 0.5f, lamp, 0.85f);
    }
}

// The terrace: a stone coping whose lit top edge is the floor line, over a
// wall of staggered stone blocks.
void PaintFloor(Canvas& c) {
    constexpr int kCapTop = kFloorY, kCapFace = kFloorY + 5, kWall = kFloorY + 9;
    constexpr int kCourse = 18;  // block height with its joint
    for (int y = kFloorY; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float grain = paint::Fbm(x / 7.0f, y / 5.0f, 4, 261);
            Colour col;
            if (y < kCapFace) {
                // The coping's top, lit by the low sun; its first row is brightest.
                const float t = (y - kCapTop) / 5.0f;
                col = Mix(Rgb(236, 196, 150), Rgb(170, 128, 110), t);
                if (y == kCapTop) col = Rgb(250, 222, 176);
                col = Scale(col, 0.92f + 0.14f * grain);
            } else if (y < kWall) {
                // Its front face and the shadow it throws on the wall.
                col =
                    y < kWall - 1 ? Scale(Rgb(122, 86, 88), 0.9f + 0.2f * grain) : Rgb(30, 20, 34);
                if ((x % 80) == 0) col = Scale(col, 0.6f);  // joints between coping stones
            } else {
                const int course = (y - kWall) / kCourse;
                const int inCourse = (y - kWall) % kCourse;
                // Block widths vary from course to course, joints staggered.
                const int offset = static_cast<int>(paint::Hash(course, 0, 262) * 60);
                const int width = 56 + static_cast<int>(paint::Hash(course, 1, 262) * 24);
                const int column = (x + offset) / width;
                const int inBlock = (x + offset) % width;
                const float tone = paint::Hash(column, course, 263);
                Colour stone = Mix(Rgb(96, 70, 82), Rgb(126, 92, 90), tone);
                stone = Scale(stone, 0.86f + 0.24f * grain);
                if (paint::Fbm(x / 16.0f, y / 9.0f, 3, 264) > 0.66f)
                    stone = Mix(stone, Rgb(78, 84, 70), 0.35f);                  // moss and wear
                if (inCourse == 1 || inBlock == 1) stone = Scale(stone, 1.18f);  // bevel, lit
                if (inCourse == kCourse - 2 || inBlock == width - 2) stone = Scale(stone, 0.72f);
                const bool joint = inCourse == kCourse - 1 || inBlock == width - 1 || inBlock == 0;
                col = joint ? Rgb(38, 26, 38) : stone;
                // Darker towards the bottom, away from the light.
                col = Scale(col, 1 - 0.45f * paint::SmoothStep(kWall, kHeight, y));
            }
            c.At(x, y) = col;
        }
    }
}

void PaintScene(Canvas& c, bool moon) {
    PaintSky(c);
    if (moon) PaintMoon(c);
    PaintMountains(c);
    PaintFloor(c);
    c.Vignette(0.35f);
}

pf::Surface MakeBackground() {
    Canvas c(kWidth, kHeight);
    PaintScene(c, true);
    return c.ToSurface(true);
}

// --- lettering ---------------------------------------------------------------

const std::uint8_t kGlyphs[96][16] = {
#include "platform/font_glyphs.inc"
};

bool GlyphBit(unsigned char ch, int col, int row) {
    if (ch < 32 || ch > 127 || col < 0 || col >= 8 || row < 0 || row >= 16) return false;
    return (kGlyphs[ch - 32][row] & (0x80u >> col)) != 0;
}

// The glyph's ink, smoothed for large sizes: its bits filtered with a cubic
// B-spline, 0..1, at glyph coordinates (u, v). Strokes keep their width and
// their corners round off; cutting at 0.5 gives the letters.
float GlyphField(unsigned char ch, float u, float v) {
    auto weights = [](float t, float w[4]) {
        const float s = 1 - t;
        w[0] = s * s * s / 6;
        w[1] = (4 - 6 * t * t + 3 * t * t * t) / 6;
        w[2] = (4 - 6 * s * s + 3 * s * s * s) / 6;
        w[3] = t * t * t / 6;
    };
    u -= 0.5f;
    v -= 0.5f;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    float wu[4], wv[4];
    weights(u - i, wu);
    weights(v - j, wv);
    float sum = 0;
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a)
            if (GlyphBit(ch, i - 1 + a, j - 1 + b)) sum += wu[a] * wv[b];
    return sum;
}

// Draws `text` with its first glyph cell's top-left at (x, y), glyph pixels
// `scale` wide, where the smoothed ink reaches `level`: about 0.5 draws the
// letters, lower levels draw them grown (outlines, shadows).
template <typename Shade>
void DrawText(Canvas& c, std::string_view text, float x, float y, float scale, float level,
              float alpha, Shade shade) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const float gx = x + i * 8 * scale;
        paint::FillShaded(
            c, gx - scale, y - scale, gx + 9 * scale, y + 17 * scale, alpha,
            [&](float px, float py) {
                return GlyphField(ch, (px - gx) / scale, (py - y) / scale) >= level;
            },
            shade);
    }
}

float TextWidth(std::string_view text, float scale) {
    return text.size() * 8 * scale - scale;  // the last column of a cell is blank
}

// Text for the title picture: a dark outline and drop shadow round a fill.
void DrawLabel(Canvas& c, std::string_view text, float x, float y, float scale, Colour fill) {
    const float grow = std::max(0.12f, 0.5f - 1.4f / scale);  // about 1.4 px of outline
    DrawText(c, text, x + 0.6f * scale, y + 0.7f * scale, scale, grow, 0.55f,
             [](float, float) { return Rgb(0, 0, 0); });
    DrawText(c, text, x, y, scale, grow, 1.0f, [](float, float) { return kInk; });
    DrawText(c, text, x, y, scale, 0.5f, 1.0f, [&](float, float) { return fill; });
}

// A key cap of w × h at (x, y): bevelled, lit from above, with an arrow or a label.
enum class KeyMark { Left, Right, Text };

void DrawKey(Canvas& c, float x, float y, float w, float h, KeyMark mark,
             std::string_view label = {}) {
    constexpr float kRound = 6;
    auto inBox = [&](float px, float py, float inset) {
        const float qx = std::max(std::fabs(px - (x + w / 2)) - (w / 2 - kRound - inset), 0.0f);
        const float qy = std::max(std::fabs(py - (y + h / 2)) - (h / 2 - kRound - inset), 0.0f);
        return qx * qx + qy * qy <= kRound * kRound;
    };
    paint::FillShaded(
        c, x - 2, y - 2, x + w + 4, y + h + 5, 0.5f,
        [&](float px, float py) { return inBox(px - 2, py - 3, -1); },
        [](float, float) { return Rgb(0, 0, 0); });
    paint::FillShaded(
        c, x - 1, y - 1, x + w + 1, y + h + 1, 1.0f,
        [&](float px, float py) { return inBox(px, py, -1); }, [](float, float) { return kInk; });
    paint::FillShaded(
        c, x, y, x + w, y + h, 1.0f, [&](float px, float py) { return inBox(px, py, 0); },
        [&](float, float py) { return Mix(Rgb(150, 146, 160), Rgb(96, 90, 110), (py - y) / h); });
    paint::FillShaded(
        c, x, y, x + w, y + h, 1.0f, [&](float px, float py) { return inBox(px, py + 3, 3); },
        [&](float, float py) { return Mix(Rgb(248, 246, 240), Rgb(196, 192, 204), (py - y) / h); });
    const float cx = x + w / 2, cy = y + h / 2 - 1.5f, s = std::min(w, h) * 0.62f;
    if (mark == KeyMark::Text) {
        const float scale = s / 12;
        DrawText(c, label, cx - TextWidth(label, scale) / 2, cy - 7.5f * scale, scale, 0.5f, 1.0f,
                 [](float, float) { return Rgb(40, 34, 56); });
        return;
    }
    const float dir = mark == KeyMark::Right ? 1 : -1;
    paint::FillShaded(
        c, cx - s, cy - s, cx + s, cy + s, 1.0f,
        [&](float px, float py) {
            const float ax = (px - cx) * dir, ay = std::fabs(py - cy);
            const bool shaft = ax > -0.45f * s && ax < 0.05f * s && ay < 0.11f * s;
            const bool head = ax >= -0.02f * s && ax < 0.45f * s && ay <= (0.45f * s - ax) * 0.85f;
            return shaft || head;
        },
        [](float, float) { return Rgb(40, 34, 56); });
}

// --- the title picture ---------------------------------------------------------

pf::Surface MakeTitle() {
    Canvas c(kWidth, kHeight);
    PaintScene(c, false);
    // Darken the sky behind the lettering.
    for (int y = 0; y < kFloorY; ++y) {
        const float a = 0.55f * (1 - paint::SmoothStep(60, 260, y));
        for (int x = 0; x < kWidth; ++x) c.Blend(x, y, Rgb(4, 4, 18), a);
    }

    // The name, large, in a warm gradient with a gloss across its upper half.
    const std::string_view name = "BALLSHOOT";
    constexpr float kName = 7;
    const float nameX = (kWidth - TextWidth(name, kName)) / 2, nameY = 18;
    DrawText(c, name, nameX + 7, nameY + 10, kName, 0.06f, 0.5f,
             [](float, float) { return Rgb(0, 0, 0); });
    // A short extrusion down and to the right, darkest at the back.
    for (int depth = 6; depth >= 1; --depth) {
        const Colour side = Mix(Rgb(150, 40, 40), Rgb(90, 20, 36), depth / 6.0f);
        DrawText(c, name, nameX + depth * 0.8f, nameY + depth, kName, 0.08f, 1.0f,
                 [&](float, float) { return side; });
    }
    DrawText(c, name, nameX, nameY, kName, 0.08f, 1.0f, [](float, float) { return kInk; });
    const std::vector<paint::Stop> fire = {{0.0f, Rgb(255, 248, 170)},
                                           {0.45f, Rgb(255, 200, 60)},
                                           {0.75f, Rgb(246, 120, 40)},
                                           {1.0f, Rgb(214, 54, 40)}};
    const float inkTop = nameY + 2 * kName, inkBottom = nameY + 12 * kName;
    DrawText(c, name, nameX, nameY, kName, 0.5f, 1.0f, [&](float, float py) {
        const float t = (py - inkTop) / (inkBottom - inkTop);
        Colour col = paint::Ramp(fire, t);
        if (t < 0.42f && t > 0.06f) col = Mix(col, kWhite, 0.25f);
        return col;
    });

    // Start and quit, centred under the name.
    const float keyY = 124, key = 40, labelScale = 2.5f, gap = 12, between = 64;
    const float startWidth = key + gap + TextWidth("START", labelScale);
    const float quitWidth = key + gap + TextWidth("QUIT", labelScale);
    float x = (kWidth - startWidth - between - quitWidth) / 2;
    DrawKey(c, x, keyY, key, key, KeyMark::Right);
    DrawLabel(c, "START", x + key + gap, keyY + 1, labelScale, Rgb(255, 236, 150));
    x += startWidth + between;
    DrawKey(c, x, keyY, key, key, KeyMark::Left);
    DrawLabel(c, "QUIT", x + key + gap, keyY + 1, labelScale, Rgb(230, 230, 240));

    // What the keys do in play, on a dark panel at the left.
    const float px = 24, py = 192, pw = 318, ph = 190;
    paint::FillShaded(
        c, px, py, px + pw, py + ph, 0.62f,
        [&](float sx, float sy) {
            const float qx = std::max(std::fabs(sx - (px + pw / 2)) - (pw / 2 - 10), 0.0f);
            const float qy = std::max(std::fabs(sy - (py + ph / 2)) - (ph / 2 - 10), 0.0f);
            return qx * qx + qy * qy <= 100;
        },
        [](float, float) { return Rgb(10, 8, 28); });
    const float left = px + 16, text = px + 120, small = 28;
    DrawLabel(c, "IN PLAY", left, py + 10, 2, Rgb(255, 200, 80));
    float line = py + 48;
    DrawKey(c, left, line, small, small, KeyMark::Left);
    DrawKey(c, left + 34, line, small, small, KeyMark::Right);
    DrawLabel(c, "walk", text, line - 2, 2, kWhite);
    line += 42;
    DrawKey(c, left, line, small, small, KeyMark::Left);
    DrawLabel(c, "+", left + 34, line - 2, 2, kWhite);
    DrawKey(c, left + 56, line, small, small, KeyMark::Right);
    DrawLabel(c, "shoot", text, line - 2, 2, kWhite);
    DrawLabel(c, "hold one, tap the other", left, line + 34, 1.5f, Rgb(200, 206, 230));
    line += 70;
    DrawKey(c, left, line, 46, small, KeyMark::Text, "Esc");
    DrawLabel(c, "quit", text, line - 2, 2, kWhite);

    // The player under a ball it has just hit, and more balls on their way.
    const float playerX = 470, playerY = kFloorY - 2 * kCellHeight;
    const float hitX = playerX + 48, hitY = 214;
    DrawBeam(c, hitX, hitY + 20, playerY + 8);
    Layer figure(2 * kCellWidth, 2 * kCellHeight);
    DrawFigure(figure, WalkingFigure(0), 0, 0, 2, false);
    figure.DrawOn(c, static_cast<int>(playerX), static_cast<int>(playerY));
    DrawBall(c, hitX + 4, hitY - 6, 28, 0.4f);
    c.Glow(hitX, hitY + 20, 24, Rgb(255, 240, 200), 0.75f);
    // Sparks flying from the hit.
    for (int n = 0; n < 14; ++n) {
        const float angle = kPi * (1.1f + 0.8f * paint::Hash(n, 0, 301)) + (n % 2) * kPi * 0.05f;
        const float reach = 14 + 26 * paint::Hash(n, 1, 301);
        const float sx = hitX + std::cos(angle) * reach * (n % 2 ? -1.0f : 1.0f);
        const float sy = hitY + 20 + std::sin(angle) * reach * 0.6f;
        c.Glow(sx, sy, 4, Rgb(255, 230, 160), 0.8f);
        c.FillCircle(sx, sy, 1.0f, Rgb(255, 255, 230));
    }
    DrawBall(c, 604, 282, 18, 1.9f);
    DrawBall(c, 400, 236, 22, 3.0f);
    DrawBall(c, 412, 356, 13, 4.4f);
    return c.ToSurface(true);
}

// --- writing -------------------------------------------------------------------

void Write(const std::filesystem::path& outDir, const char* name, const assets::Bytes& bytes) {
    assets::WriteFile((outDir / name).string(), bytes);
}

void MakeBallshoot(const std::filesystem::path& outDir) {
    Write(outDir, "t.jpg", assets::EncodeJpeg(MakeTitle(), 92));
    Write(outDir, "bg.jpg", assets::EncodeJpeg(MakeBackground(), 92));
    Write(outDir, "sh.png", assets::EncodePng(MakeShot()));
    Write(outDir, "as.png", assets::EncodePng(MakeBall()));
    Write(outDir, "pl.png", assets::EncodePng(MakePlayer()));
    Write(outDir, "ex.ogg", assets::EncodeOgg(ballshoot_sound::Burst(), 1, synth::kRate));
    Write(outDir, "sh.ogg", assets::EncodeOgg(ballshoot_sound::Shot(), 1, synth::kRate));
    Write(outDir, "bgm.ogg", assets::EncodeOgg(ballshoot_sound::Tune(), 2, synth::kRate));
}

[[maybe_unused]] const bool registered = assets::RegisterGenerator("ballshoot", &MakeBallshoot);

}  // namespace
