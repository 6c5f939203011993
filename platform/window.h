// The one window: its back buffer, drawing state, opening, presenting and closing.
#pragma once

#include <cstdint>

#include "platform/draw_state.h"
#include "platform/limiter.h"
#include "platform/surface.h"

namespace pf {

constexpr int kBackBufferFlag = 2;  // added to every window request

// How a program's window is placed and framed; each program has its own.
struct WindowStyle {
    bool centred = true;  // client area centred on the primary display ...
    int x = 0, y = 0;     // ... or its top-left corner here on the desktop
    bool minimiseBox = true;
    bool keepDisplayAwake = false;  // no screen saver while the window has the focus
};

class Graphics {
  public:
    // The back buffer, window size. A clear may still be pending (below): read
    // it through Screen(), which writes the clear first.
    Surface back;
    DrawState state;
    FrameLimiter limiter;
    int rate = 0;  // Hz; 0 for no soft limit
    int flags = 0;
    int x = 0, y = 0;  // client area's top-left corner on the desktop
    // A clear not yet written into `back`. The first drawing that touches the
    // buffer writes it, in the same pass where it can (an exact picture draw
    // writes the clear colour wherever it leaves a pixel undrawn).
    bool clearPending = false;
    std::uint32_t clearColour = 0;

    // Writes a pending clear into `back`.
    void ResolveClear();
};

// Opens the window with a client area of width × height, windowed (depth 0),
// placed and framed by the platform's WindowStyle. False on failure (see LastError()).
bool OpenWindow(int width, int height, int depth = 0, int rate = 60, int flags = 0);
void CloseWindow();
bool WindowOpen();

// Shows the back buffer. sync -1: the soft limiter at the window's rate;
// 0: no wait; > 0 is treated like -1 (no vertical sync here).
void Present(int sync = -1);

// The open window's graphics, a pending clear written; stops the program if
// none is open.
Graphics& Screen();
// The same with a pending clear left pending, for the drawing code that
// resolves it itself and for the drawing state.
Graphics& ScreenForDrawing();

// Client-area corner for a window of width × height on a desktop of deskW × deskH:
// (deskW / 2 − width / 2, deskH / 2 − height / 2), halves truncated, negative kept.
void CentredPlacement(int deskW, int deskH, int width, int height, int& x, int& y);

}  // namespace pf
