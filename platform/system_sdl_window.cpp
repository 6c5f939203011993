// SdlSystem's window: its frame hints, its frame in memory shared with the X
// server, and presenting.
#include "platform/system_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pf {

namespace {

// Window-manager hints in the Motif format: move and close, with minimise when
// `minimiseBox`; no resize, no maximise; border, title and system menu, and
// the minimise box when asked.
void SetFrameHints(SDL_Window* window, bool minimiseBox) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (hintsAtom == None) return;
    enum : unsigned long {
        kHintsFunctions = 1ul << 0,
        kHintsDecorations = 1ul << 1,
        kFuncMove = 1ul << 2,
        kFuncMinimize = 1ul << 3,
        kFuncClose = 1ul << 5,
        kDecorBorder = 1ul << 1,
        kDecorTitle = 1ul << 3,
        kDecorMenu = 1ul << 4,
        kDecorMinimize = 1ul << 5,
    };
    unsigned long functions = kFuncMove | kFuncClose;
    unsigned long decorations = kDecorBorder | kDecorTitle | kDecorMenu;
    if (minimiseBox) {
        functions |= kFuncMinimize;
        decorations |= kDecorMinimize;
    }
    unsigned long hints[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
    XChangeProperty(display, xwindow, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

// The X connection of the window, or nullptr.
Display* X11DisplayOf(SDL_Window* window) {
    if (window == nullptr) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

// An XShm image of the window's size over a shared memory segment, and the
// GC to put it with. Present puts it and waits for the server (XSync), so the
// frame memory is free to draw in again when Present returns.
struct SdlSystem::SharedFrame {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;

    ~SharedFrame() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image != nullptr) {
            image->data = nullptr;  // the segment's, not Xlib's to free
            XDestroyImage(image);
        }
        if (segment.shmaddr != nullptr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        if (gc != nullptr) XFreeGC(display, gc);
    }
    std::uint32_t* Pixels() const { return reinterpret_cast<std::uint32_t*>(image->data); }
};

void SdlSystem::SharedFrameDeleter::operator()(SharedFrame* frame) const {
    delete frame;
}

namespace {

bool sharedAttachFailed = false;
int CatchAttachError(Display*, XErrorEvent*) {
    sharedAttachFailed = true;
    return 0;
}

}  // namespace

SdlSystem::SharedFramePtr SdlSystem::OpenSharedFrame(int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    // Shared memory only reaches a server on this machine: one reached over
    // TCP (ssh forwarding, "host:0") could attach whatever segment has our id.
    const char* name = DisplayString(display);
    const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
    if (!local || !XShmQueryExtension(display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
    SharedFramePtr frame(new SharedFrame);
    frame->display = display;
    frame->window = info.info.x11.window;
    frame->image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                   &frame->segment, width, height);
    XImage* image = frame->image;
    // 0xAARRGGBB words in the host's byte order, rows without padding: the
    // back buffer's own layout (the server ignores the top byte).
    const int hostOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    if (image == nullptr || image->bits_per_pixel != 32 || image->bytes_per_line != width * 4 ||
        image->red_mask != 0xFF0000 || image->green_mask != 0xFF00 || image->blue_mask != 0xFF ||
        image->byte_order != hostOrder)
        return nullptr;
    frame->segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(width) * height * 4, IPC_CREAT | 0600);
    if (frame->segment.shmid < 0) return nullptr;
    frame->segment.shmaddr = static_cast<char*>(shmat(frame->segment.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have detached.
    shmctl(frame->segment.shmid, IPC_RMID, nullptr);
    if (frame->segment.shmaddr == reinterpret_cast<char*>(-1)) return nullptr;
    image->data = frame->segment.shmaddr;
    frame->segment.readOnly = False;
    // A server that cannot reach the segment (another machine's) answers
    // with an error, which is caught here instead of ending the program.
    XSync(display, False);
    sharedAttachFailed = false;
    XErrorHandler previous = XSetErrorHandler(CatchAttachError);
    const bool sent = XShmAttach(display, &frame->segment) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!sent || sharedAttachFailed) return nullptr;
    frame->attached = true;
    frame->gc = XCreateGC(display, frame->window, 0, nullptr);
    if (frame->gc == nullptr) return nullptr;
    return frame;
}

bool SdlSystem::DesktopSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool SdlSystem::OpenWindow(const WindowRequest& request, std::string& error) {
    if (window_ != nullptr) {
        error = "a window is already open";
        return false;
    }
    window_ = SDL_CreateWindow(request.title.c_str(), request.x, request.y, request.width,
                               request.height, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // Fixed size: the minimum and the maximum are the size itself.
    SDL_SetWindowMinimumSize(window_, request.width, request.height);
    SDL_SetWindowMaximumSize(window_, request.width, request.height);
    SDL_ShowWindow(window_);
    SDL_PumpEvents();
    // SDL writes its own Motif hints while it creates, shows and first gives out the
    // window's surface; ours must come after all of that to stay.
    frame_ = OpenSharedFrame(request.width, request.height);
    if (!frame_ && SDL_GetWindowSurface(window_) == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SetFrameHints(window_, request.minimiseBox);
    // The arrow, not whatever the desktop shows behind the window.
    cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (cursor_ != nullptr) SDL_SetCursor(cursor_);
    if (Display* display = X11DisplayOf(window_)) {
        xDisplay_ = display;
        xFd_ = ConnectionNumber(display);
    }
    // Keys only: no text input, so no input-method work in SDL's pumps.
    SDL_StopTextInput();
    return true;
}

std::uint32_t* SdlSystem::WindowPixels() {
    return frame_ ? frame_->Pixels() : nullptr;
}

void SdlSystem::Present(const std::uint32_t* pixels, int width, int height) {
    if (window_ == nullptr) return;
    if (frame_) {
        XImage* image = frame_->image;
        const int w = std::min(image->width, width), h = std::min(image->height, height);
        if (pixels != frame_->Pixels()) {  // drawn elsewhere: copied in first
            for (int y = 0; y < h; ++y) {
                std::memcpy(frame_->Pixels() + std::size_t(y) * image->width,
                            pixels + std::size_t(y) * width, std::size_t(w) * 4);
            }
        }
        XShmPutImage(frame_->display, frame_->window, frame_->gc, image, 0, 0, 0, 0,
                     static_cast<unsigned>(w), static_cast<unsigned>(h), False);
        XSync(frame_->display, False);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    int w = surface->w < width ? surface->w : width;
    int h = surface->h < height ? surface->h : height;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The same bytes (the X server ignores the top one): plain row copies.
        for (int y = 0; y < h; ++y) {
            std::memcpy(
                static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch,
                pixels + std::size_t(y) * width, std::size_t(w) * 4);
        }
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4, format,
                          surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void SdlSystem::CloseWindow() {
    if (window_ == nullptr) return;
    frame_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    xFd_ = -1;
    xDisplay_ = nullptr;
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    std::fill(std::begin(downKey_), std::end(downKey_), 0);
}

void SdlSystem::KeepDisplayAwake(bool awake) {
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace pf
