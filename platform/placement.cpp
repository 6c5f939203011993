#include "platform/placement.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Bounding boxes are kept within this range so that every screen coordinate
// and product with it stays exact in a double and fits an int.
constexpr double kCoordLimit = 1 << 30;

int ClampToInt(double v) {
    return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// cos and sin of a rotation in degrees; quarter turns are exact, so that a
// rotation of 90 or 180 degrees keeps whole-pixel placement.
void CosSin(double degrees, double& c, double& s) {
    if (degrees == 0) {  // the common case, without the remainder
        c = 1, s = 0;
        return;
    }
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r == 0.0) {
        c = 1, s = 0;
    } else if (r == 90.0) {
        c = 0, s = 1;
    } else if (r == 180.0) {
        c = -1, s = 0;
    } else if (r == 270.0) {
        c = 0, s = -1;
    } else {
        const double rad = r * (3.14159265358979323846 / 180.0);
        c = std::cos(rad);
        s = std::sin(rad);
    }
}

Placement PlaceArea(double x, double y, double hx, double hy, double w, double h, double sx,
                    double sy, double rotationDeg) {
    Placement p;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(hx) || !std::isfinite(hy) ||
        !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(rotationDeg) || !(w > 0) ||
        !(h > 0) || sx == 0 || sy == 0) {
        return p;
    }
    double c, s;
    CosSin(rotationDeg, c, s);

    // Inverse: p = h + S⁻¹ · R⁻¹ · (screen − (x, y)), R⁻¹ = [c, s; −s, c].
    p.dux = c / sx;
    p.duy = s / sx;
    p.dvx = -s / sy;
    p.dvy = c / sy;
    if (!std::isfinite(p.dux) || !std::isfinite(p.duy) || !std::isfinite(p.dvx) ||
        !std::isfinite(p.dvy)) {
        return Placement{};
    }
    const double cx = 0.5 - x, cy = 0.5 - y;  // centre of pixel (0, 0) relative to (x, y)
    p.u0 = hx + (c * cx + s * cy) / sx;
    p.v0 = hy + (-s * cx + c * cy) / sy;

    // Forward map of the four corners; the box is widened by a pixel so that
    // rounding can only make it larger than the covered area.
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (int corner = 0; corner < 4; ++corner) {
        const double qx = sx * (((corner & 1) ? w : 0.0) - hx);
        const double qy = sy * (((corner & 2) ? h : 0.0) - hy);
        const double X = x + c * qx - s * qy;
        const double Y = y + s * qx + c * qy;
        minX = std::min(minX, X), maxX = std::max(maxX, X);
        minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
    p.x0 = ClampToInt(std::floor(minX) - 1);
    p.x1 = ClampToInt(std::ceil(maxX) + 1);
    p.y0 = ClampToInt(std::floor(minY) - 1);
    p.y1 = ClampToInt(std::ceil(maxY) + 1);

    p.exact = std::fabs(sx) == 1 && std::fabs(sy) == 1 && c == 1;
    p.valid = true;
    return p;
}

// First x in [lo, hi) for which the monotone (false, then true) predicate
// holds, or hi; `guess` is a near estimate that the search starts from.
template <class Pred>
int FirstTrue(int lo, int hi, double guess, Pred pred) {
    if (std::isnan(guess)) guess = lo;
    int x = static_cast<int>(std::clamp(guess, static_cast<double>(lo), static_cast<double>(hi)));
    while (x > lo && pred(x - 1)) --x;
    while (x < hi && !pred(x)) ++x;
    return x;
}

// Narrows [first, last) to the columns whose back-mapped coordinate
// t = a + x·d lies in [0, extent).
void Narrow(double a, double d, double extent, int& first, int& last) {
    if (first >= last) return;
    if (d == 0) {
        if (!(a >= 0 && a < extent)) last = first;
        return;
    }
    auto inside0 = [&](int x) { return a + x * d >= 0; };
    auto belowExtent = [&](int x) { return a + x * d < extent; };
    // Starting points only, within a step of the answer: the search ends
    // where the predicate says, so one reciprocal serves both.
    const double inverse = 1 / d;
    const double atZero = -a * inverse, atExtent = (extent - a) * inverse;
    int lo, hi;
    if (d > 0) {
        lo = FirstTrue(first, last, atZero, inside0);
        hi = FirstTrue(lo, last, atExtent, [&](int x) { return !belowExtent(x); });
    } else {
        lo = FirstTrue(first, last, atExtent, belowExtent);
        hi = FirstTrue(lo, last, atZero, [&](int x) { return !inside0(x); });
    }
    first = lo;
    last = hi;
}

}  // namespace

Placement Place(float x, float y, float handleX, float handleY, int frameWidth, int frameHeight,
                float scaleX, float scaleY, float rotationDeg) {
    Placement p =
        PlaceArea(x, y, handleX, handleY, frameWidth, frameHeight, scaleX, scaleY, rotationDeg);
    if (p.valid) {
        p.frameWidth = frameWidth;
        p.frameHeight = frameHeight;
    }
    return p;
}

Placement PlaceRect(float x, float y, float width, float height, float scaleX, float scaleY,
                    float rotationDeg) {
    // A negative size reaches the other way from (x, y): the same as a mirrored scale.
    const double sx = width < 0 ? -static_cast<double>(scaleX) : scaleX;
    const double sy = height < 0 ? -static_cast<double>(scaleY) : scaleY;
    return PlaceArea(x, y, 0, 0, std::fabs(width), std::fabs(height), sx, sy, rotationDeg);
}

bool CoveredSpanWithin(const Placement& p, double width, double height, int y, int clipX0,
                       int clipX1, int& first, int& last) {
    if (!p.valid || y < p.y0 || y >= p.y1) return false;
    first = std::max(p.x0, clipX0);
    last = std::min(p.x1, clipX1);
    // The row parts of FrameU and FrameV, so every column is tested exactly as drawn.
    Narrow(p.u0 + y * p.duy, p.dux, width, first, last);
    Narrow(p.v0 + y * p.dvy, p.dvx, height, first, last);
    return first < last;
}

bool CoveredSpan(const Placement& p, int y, int clipX0, int clipX1, int& first, int& last) {
    return CoveredSpanWithin(p, p.frameWidth, p.frameHeight, y, clipX0, clipX1, first, last);
}

}  // namespace pf
