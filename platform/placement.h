// Where a drawn frame lands: the one placement rule that drawing and
// collision share.
//
// A frame of w × h pixels, drawn at (x, y) with handle (hx, hy), scale
// (sx, sy) and rotation r: frame point p maps to screen point
//     (x, y) + R(r) · S · (p − (hx, hy)),
// R(r) = [cos r, −sin r; sin r, cos r]: with y pointing down, a positive r
// turns the frame clockwise on screen.
// Frame pixel (i, j) is the square [i, i+1) × [j, j+1). A screen pixel (X, Y)
// is covered when its centre (X + 0.5, Y + 0.5) maps back into [0, w) × [0, h);
// it then shows frame pixel (floor(u), floor(v)) of that back-mapped point.
// So scale (−1, 1) mirrors about x exactly: a 25-wide frame with handle 12
// covers columns x − 13 .. x + 11.
#pragma once

namespace pf {

struct Placement {
    // Inverse map: frame coordinates of the centre of screen pixel (X, Y) are
    //   u = u0 + X * dux + Y * duy,  v = v0 + X * dvx + Y * dvy.
    double u0 = 0, dux = 0, duy = 0;
    double v0 = 0, dvx = 0, dvy = 0;
    int frameWidth = 0, frameHeight = 0;
    // Screen pixels that may be covered, inclusive-exclusive; empty when x0 >= x1.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // True when the map is a whole-pixel translation or mirror (no scaling, no rotation).
    bool exact = false;
    // False for a degenerate transform (a zero scale): nothing is covered.
    bool valid = false;
};

Placement Place(float x, float y, float handleX, float handleY, int frameWidth, int frameHeight,
                float scaleX, float scaleY, float rotationDeg);

// FillRect's placement: the rectangle with corners (x, y) and (x + width, y + height),
// turned and scaled about (x, y). Sizes may be fractional; frameWidth and frameHeight
// stay 0, so its spans come from CoveredSpanWithin with |width| × |height|.
Placement PlaceRect(float x, float y, float width, float height, float scaleX, float scaleY,
                    float rotationDeg);

// The back-mapped centre of screen pixel (X, Y), evaluated the one way that
// coverage, drawing and collision all use, so a covered pixel always samples
// inside the frame.
inline double FrameU(const Placement& p, int x, int y) {
    return (p.u0 + y * p.duy) + x * p.dux;
}
inline double FrameV(const Placement& p, int x, int y) {
    return (p.v0 + y * p.dvy) + x * p.dvx;
}

// For screen row Y, the covered columns [first, last) of the placement within
// [clipX0, clipX1); returns false when none is covered.
bool CoveredSpan(const Placement& p, int y, int clipX0, int clipX1, int& first, int& last);
// The same with the covered area [0, width) × [0, height) given explicitly.
bool CoveredSpanWithin(const Placement& p, double width, double height, int y, int clipX0,
                       int clipX1, int& first, int& last);

}  // namespace pf
