// 2D drawing into the back buffer, with the current drawing state.
//
// The free functions act on the open window; the *On forms take the target and
// the state explicitly, for tests and benchmarks that draw without a window.
#pragma once

#include <string_view>

#include "platform/draw_state.h"
#include "platform/image.h"
#include "platform/surface.h"

namespace pf {

class Graphics;

void SetColor(int red, int green, int blue);
void SetClsColor(int red, int green, int blue);
void SetScale(float x, float y);
void SetRotation(float degrees);
void SetBlend(Blend mode);
DrawState& CurrentDrawState();

// Fills the back buffer with the clear colour.
void ClearScreen();
// Fills the rectangle with corners (x, y) and (x + w, y + h), transformed by
// scale and rotation about (x, y), in the drawing colour.
void FillRect(float x, float y, float width, float height);
// Draws `frame` of `image`, placed by its handle and the current transform, tinted
// by the drawing colour, blended by the current blend mode.
void DrawImage(const TImage& image, float x, float y, int frame = 0);

void ClearOn(Surface& target, const DrawState& state);
void FillRectOn(Surface& target, const DrawState& state, float x, float y, float width,
                float height);
void DrawImageOn(Surface& target, const DrawState& state, const TImage& image, float x, float y,
                 int frame = 0);

// Drawing onto a Graphics with the clear deferred: what ClearScreen, FillRect
// and DrawImage do on the window's (also usable on one made for a benchmark).
// The pixels are those of ClearOn, FillRectOn and DrawImageOn on `back`.
void ClearOn(Graphics& graphics);
void FillRectOn(Graphics& graphics, float x, float y, float width, float height);
void DrawImageOn(Graphics& graphics, const TImage& image, float x, float y, int frame = 0);

}  // namespace pf
