/*
 * Provides the drawing-state setters and the drawing of clears, filled rectangles and pictures, in
 * two forms: onto a Surface with an explicit DrawState, and onto a Graphics whose clear is
 * deferred. The window functions fetch ScreenForDrawing and pass its Graphics to the deferred
 * forms. A deferred clear only records its colour and sets clearPending. The next fill, or the
 * next picture draw that touches the target, writes that clear together with its own pixels.
 * DrawImageClearing picks the path for a picture: exact mapping, nearest sampling, bilinear alpha,
 * or smoothed mask.
 */
#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/draw_bilinear.h"
#include "platform/draw_cache.h"
#include "platform/draw_exact.h"
#include "platform/draw_kernels.h"
#include "platform/draw_spans.h"
#include "platform/draw_transformed.h"
#include "platform/placement.h"
#include "platform/window.h"

namespace pf {

namespace {

// Out-of-range channels saturate: 300 becomes 255 and −5 becomes 0.
std::uint8_t ToChannel(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

void FillAll(Surface& target, std::uint32_t colour) {
    draw::Kernels().fill(target.pixels.data(), static_cast<int>(target.pixels.size()), colour);
}

// DrawImageOn; with `clear`, over the target taken as cleared to *clear first.
// Returns whether that clear has been written: false when the draw touches
// nothing, which leaves it pending. The one place that picks how a picture is drawn.
bool DrawImageClearing(Surface& target, const DrawState& state, const TImage& image, float x,
                       float y, int frame, const std::uint32_t* clear) {
    // A missing frame draws nothing and returns false, so a pending clear stays pending.
    if (frame < 0 || frame >= image.FrameCount()) return false;
    const Surface& src = image.frames[static_cast<std::size_t>(frame)];
    // Empty frames, and frames whose pixel buffer is shorter than width × height, are not drawn.
    if (src.width <= 0 || src.height <= 0 ||
        src.pixels.size() < static_cast<std::size_t>(src.width) * src.height) {
        return false;
    }
    const Placement p = Place(x, y, image.handle_x, image.handle_y, src.width, src.height,
                              state.scaleX, state.scaleY, state.rotation);
    if (!p.valid) return false;
    // The placement's box lies wholly off the target, so nothing is touched.
    if (p.x1 <= 0 || p.y1 <= 0 || p.x0 >= target.width || p.y0 >= target.height) return false;
    // Filtering applies only when the placement is not exact. A filtered image at an exact
    // placement takes the same path as an unfiltered one.
    const bool bilinear = image.Filtered() && !p.exact;

    // Unfiltered or untransformed: every covered pixel shows its nearest frame pixel.
    draw::ExactMap map;
    // When ExactMapOf fails, control falls through to the general paths below.
    if (!bilinear && draw::ExactMapOf(p, target, map)) {
        // The runs serve white rows running forward only; others skip making them.
        const bool byRuns = state.White() && map.step == 1;
        // The pending clear is passed to DrawExact instead of being filled here.
        draw::DrawExact(
            target, state, src, p, map,
            byRuns ? &draw::RunsOf(image.frames, static_cast<std::size_t>(frame)) : nullptr, clear);
        return true;
    }
    // The general paths fill the whole target with the clear colour before drawing, which
    // reproduces a clear followed by the draw.
    if (clear != nullptr) FillAll(target, *clear);
    if (!bilinear) {
        draw::DrawNearest(target, state, src, p);
    } else if (state.blend == Blend::Alpha) {
        draw::DrawBilinearAlpha(
            target, state, draw::PaddedOf(image.frames, static_cast<std::size_t>(frame)), src, p);
    } else {
        draw::DrawSmoothedMask(target, state, src, p);
    }
    return true;
}

}  // namespace

void SetColor(int red, int green, int blue) {
    DrawState& state = ScreenForDrawing().state;
    // Each channel is clamped on its own, and the state is changed even while a clear is pending.
    state.red = ToChannel(red), state.green = ToChannel(green), state.blue = ToChannel(blue);
}

void SetClsColor(int red, int green, int blue) {
    DrawState& state = ScreenForDrawing().state;
    state.clsRed = ToChannel(red), state.clsGreen = ToChannel(green),
    state.clsBlue = ToChannel(blue);
}

void SetScale(float x, float y) {
    DrawState& state = ScreenForDrawing().state;
    state.scaleX = x;
    state.scaleY = y;
}

void SetRotation(float degrees) {
    ScreenForDrawing().state.rotation = degrees;
}

void SetBlend(Blend mode) {
    ScreenForDrawing().state.blend = mode;
}

DrawState& CurrentDrawState() {
    return ScreenForDrawing().state;
}

// Writes no pixels: the Graphics form only marks the clear as pending.
void ClearScreen() {
    ClearOn(ScreenForDrawing());
}

void FillRect(float x, float y, float width, float height) {
    FillRectOn(ScreenForDrawing(), x, y, width, height);
}

void DrawImage(const TImage& image, float x, float y, int frame) {
    DrawImageOn(ScreenForDrawing(), image, x, y, frame);
}

void ClearOn(Surface& target, const DrawState& state) {
    FillAll(target, Argb(255, state.clsRed, state.clsGreen, state.clsBlue));
}

void FillRectOn(Surface& target, const DrawState& state, float x, float y, float width,
                float height) {
    // The drawing colour has full alpha, so the fill is opaque in either blend mode.
    const std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    // The transform is taken about (x, y), the rectangle's first corner.
    const Placement p = PlaceRect(x, y, width, height, state.scaleX, state.scaleY, state.rotation);
    const draw::RowKernels& k = draw::Kernels();
    draw::ForEachSpan(p, std::fabs(width), std::fabs(height), target,
                      [&](int row, int first, int last) {
                          k.fill(target.Row(row) + first, last - first, colour);
                      });
}

void DrawImageOn(Surface& target, const DrawState& state, const TImage& image, float x, float y,
                 int frame) {
    DrawImageClearing(target, state, image, x, y, frame, nullptr);
}

void ClearOn(Graphics& graphics) {
    const DrawState& state = graphics.state;
    // The state's clear colour is captured now, so a later SetClsColor does not change this
    // pending clear.
    graphics.clearPending = true;
    graphics.clearColour = Argb(255, state.clsRed, state.clsGreen, state.clsBlue);
}

void FillRectOn(Graphics& graphics, float x, float y, float width, float height) {
    // With no pending clear, the fill is the same as the plain surface form.
    if (!graphics.clearPending) {
        FillRectOn(graphics.back, graphics.state, x, y, width, height);
        return;
    }
    const DrawState& state = graphics.state;
    const std::uint32_t colour = Argb(255, state.red, state.green, state.blue);
    const Placement p = PlaceRect(x, y, width, height, state.scaleX, state.scaleY, state.rotation);
    Surface& target = graphics.back;
    // The flag is dropped whatever the rectangle covers, because the clear colour is handed to
    // ForEachSpanClearing. The picture form instead keeps the flag when nothing is drawn.
    graphics.clearPending = false;
    const draw::RowKernels& k = draw::Kernels();
    draw::ForEachSpanClearing(p, std::fabs(width), std::fabs(height), target, graphics.clearColour,
                              [&](int row, int first, int last) {
                                  k.fill(target.Row(row) + first, last - first, colour);
                              });
}

void DrawImageOn(Graphics& graphics, const TImage& image, float x, float y, int frame) {
    if (!graphics.clearPending) {
        DrawImageOn(graphics.back, graphics.state, image, x, y, frame);
        return;
    }
    // The flag is dropped only if the draw touched the target. An off-target draw, such as one at
    // (500, 500) on a 64 × 48 window, leaves the clear pending.
    if (DrawImageClearing(graphics.back, graphics.state, image, x, y, frame,
                          &graphics.clearColour)) {
        graphics.clearPending = false;
    }
}

}  // namespace pf
