// The one window: its back buffer, drawing state, opening, presenting and closing.
#pragma once

#include <cstdint>

#include "platform/draw_state.h"
#include "platform/limiter.h"
#include "platform/surface.h"

namespace pf {

constexpr int kBackBufferFlag = 2;  // added to every window request

class Graphics {
  public:
    Surface back;  // the back buffer, window size
    DrawState state;
    FrameLimiter limiter;
    int rate = 0;  // Hz; 0 for no soft limit
    int flags = 0;
    int x = 0, y = 0;  // client area's top-left corner on the desktop
};

// Opens the window with a client area of width × height, windowed (depth 0),
// centred on the primary display. False on failure (see LastError()).
bool OpenWindow(int width, int height, int depth = 0, int rate = 60, int flags = 0);
void CloseWindow();
bool WindowOpen();

// Shows the back buffer. sync -1: the soft limiter at the window's rate;
// 0: no wait; > 0 is treated like -1 (no vertical sync here).
void Present(int sync = -1);

// The open window's graphics; stops the program if none is open.
Graphics& Screen();

// Client-area corner for a window of width × height on a desktop of deskW × deskH:
// (deskW / 2 − width / 2, deskH / 2 − height / 2), halves truncated, negative kept.
void CentredPlacement(int deskW, int deskH, int width, int height, int& x, int& y);

}  // namespace pf
