#include "platform/window.h"

#include <string>

#include "platform/draw_kernels.h"
#include "platform/error.h"
#include "platform/image.h"
#include "platform/platform.h"

namespace pf {

namespace {

// Every frame goes to the screen through here, so that the trace counts it.
void Show(Platform& platform, const Surface& back) {
    platform.system.Present(back.pixels.data(), back.width, back.height);
    platform.trace.Presented();
}

}  // namespace

void CentredPlacement(int deskW, int deskH, int width, int height, int& x, int& y) {
    // C++ division truncates toward zero, which is the rule for odd sizes too.
    x = deskW / 2 - width / 2;
    y = deskH / 2 - height / 2;
}

bool OpenWindow(int width, int height, int depth, int rate, int flags) {
    Platform& platform = Platform::Current();
    if (platform.graphics) {
        SetLastError("cannot open a second window");
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        SetLastError("cannot open a window of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
        return false;
    }
    if (depth != 0) {
        SetLastError("cannot open a full-screen window: only windowed mode (depth 0) is supported");
        return false;
    }
    WindowRequest request;
    request.width = width;
    request.height = height;
    request.title = platform.appTitle;
    const WindowStyle& style = platform.windowStyle;
    request.minimiseBox = style.minimiseBox;
    request.keepDisplayAwake = style.keepDisplayAwake;
    if (style.centred) {
        int deskW = 0, deskH = 0;
        if (!platform.system.DesktopSize(deskW, deskH)) {
            deskW = width;  // unknown desktop: the window goes to (0, 0)
            deskH = height;
        }
        CentredPlacement(deskW, deskH, width, height, request.x, request.y);
    } else {
        request.x = style.x;
        request.y = style.y;
    }
    std::string error;
    if (!platform.system.OpenWindow(request, error)) {
        SetLastError("cannot open the window: " + error);
        return false;
    }
    platform.trace.WindowOpened(width, height);

    auto graphics = std::make_unique<Graphics>();
    // Drawn straight into the window's frame memory where it has one.
    if (std::uint32_t* own = platform.system.WindowPixels()) {
        graphics->back = Surface(width, height, own, Argb(255, 0, 0, 0));
    } else {
        graphics->back = Surface(width, height, Argb(255, 0, 0, 0));
    }
    graphics->rate = rate > 0 ? rate : 0;
    graphics->flags = flags | kBackBufferFlag;
    graphics->x = request.x;
    graphics->y = request.y;
    // Black on screen and in the back buffer before the game draws anything.
    Show(platform, graphics->back);
    Show(platform, graphics->back);
    platform.graphics = std::move(graphics);

    // Polled input starts with every key up, after what is already queued; a
    // key held now counts once it is released and pressed again.
    platform.PumpMessages();
    platform.ResetInput();
    platform.graphics->limiter.Start(platform.system.Millis(), platform.graphics->rate);
    return true;
}

void CloseWindow() {
    Platform* platform = Platform::Active();
    if (platform == nullptr || !platform->graphics) return;
    platform->input.Reset();
    if (platform->windowStyle.keepDisplayAwake) platform->system.KeepDisplayAwake(false);
    platform->graphics.reset();  // before the window's frame memory goes
    platform->system.CloseWindow();
}

bool WindowOpen() {
    Platform* platform = Platform::Active();
    return platform != nullptr && platform->graphics != nullptr;
}

void Graphics::ResolveClear() {
    if (!clearPending) return;
    clearPending = false;
    draw::Kernels().fill(back.pixels.data(), static_cast<int>(back.pixels.size()), clearColour);
}

Graphics& ScreenForDrawing() {
    Platform& platform = Platform::Current();
    if (!platform.graphics) Stop("nothing can be drawn: no window is open");
    return *platform.graphics;
}

Graphics& Screen() {
    Graphics& screen = ScreenForDrawing();
    screen.ResolveClear();
    return screen;
}

void Present(int sync) {
    Platform& platform = Platform::Current();
    Graphics& screen = Screen();
    Show(platform, screen.back);
    if (sync == 0) return;
    std::uint32_t wait = screen.limiter.WaitAfterPresent(platform.system.Millis());
    if (wait > 0) platform.system.Sleep(wait);
}

}  // namespace pf
