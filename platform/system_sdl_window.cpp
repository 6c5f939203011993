// SdlSystem's window: its frame hints, its frame of our own (in memory shared
// with the X server, or put plainly), and presenting.
#include "platform/system_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// The X connection of the window, or nullptr; its X window in `xwindow`.
Display* X11DisplayOf(SDL_Window* window, ::Window* xwindow = nullptr) {
    if (window == nullptr) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    if (xwindow != nullptr) *xwindow = info.info.x11.window;
    return info.info.x11.display;
}

// The open window as the X server names it. A window destroyed by someone
// else shows as errors naming it, on whatever request used it next (a
// present, SDL's input set-up); they are taken here, instead of Xlib's
// report and exit, and the game is told. Other errors go on as before.
::Window watchedWindow = 0;
bool watchedWindowGone = false;
XErrorHandler previousErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* event) {
    if (watchedWindow != 0 && event->resourceid == watchedWindow &&
        (watchedWindowGone || event->error_code == BadWindow || event->error_code == BadDrawable)) {
        watchedWindowGone = true;
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, event) : 0;
}

}  // namespace

// The window's frame of our own, in the back buffer's layout: 0xAARRGGBB
// words in the host's byte order, rows without padding (the server ignores
// the top byte). Either memory shared with the X server, attached by its
// descriptor, or our own memory sent with each present. Present waits for
// the server (XSync), so the frame is free to draw in again when it returns.
struct SdlSystem::WindowFrame {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    bool shared = false;                   // `pixels` is mapped and attached as `segment`
    XShmSegmentInfo segment{};             // shmseg names the attachment; no System V id
    std::unique_ptr<std::uint32_t[]> own;  // else our own memory

    ~WindowFrame() {
        if (shared) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image != nullptr) {
            image->data = nullptr;  // ours, not Xlib's to free
            XDestroyImage(image);
        }
        if (shared) munmap(pixels, bytes);
        if (gc != nullptr) XFreeGC(display, gc);
    }
};

void SdlSystem::WindowFrameDeleter::operator()(WindowFrame* frame) const {
    delete frame;
}

namespace {

constexpr int kHostOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;

// Pixel values of the visual are the back buffer's 0xRRGGBB.
bool TrueColour(const Visual* visual, int depth) {
    return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// Only over a Unix socket can a descriptor reach the server.
bool OverUnixSocket(Display* display) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    return address.ss_family == AF_UNIX;
}

// Attaches the memory behind `fd` (MIT-SHM 1.2), which xcb then owns and
// closes. A segment id would name whatever segment has that id in the
// server's IPC namespace; a descriptor names this very memory.
bool AttachByDescriptor(Display* display, int fd, ShmSeg& segment) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    bool byDescriptor = false;
    if (extension != nullptr && extension->present) {
        xcb_shm_query_version_reply_t* version =
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
        byDescriptor =
            version != nullptr && (version->major_version > 1 ||
                                   (version->major_version == 1 && version->minor_version >= 2));
        std::free(version);
    }
    if (!byDescriptor) {
        close(fd);
        return false;
    }
    segment = xcb_generate_id(connection);
    // A refusal comes back here, not to Xlib's error handler.
    xcb_generic_error_t* refused =
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 0));
    std::free(refused);
    return refused == nullptr;
}

}  // namespace

SdlSystem::WindowFramePtr SdlSystem::OpenFrame(void* x11Display, unsigned long xwindow, int width,
                                               int height, bool shared) {
    auto* display = static_cast<Display*>(x11Display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes) ||
        !TrueColour(attributes.visual, attributes.depth))
        return nullptr;
    WindowFramePtr frame(new WindowFrame);
    frame->display = display;
    frame->window = xwindow;
    frame->bytes = static_cast<std::size_t>(width) * height * 4;
    if (shared) {
        // The server reads the memory as it is: its own image format must be ours.
        if (!OverUnixSocket(display)) return nullptr;
        frame->image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap,
                                       nullptr, &frame->segment, width, height);
        XImage* image = frame->image;
        if (image == nullptr || image->bits_per_pixel != 32 || image->bytes_per_line != width * 4 ||
            image->byte_order != kHostOrder)
            return nullptr;
        const int fd = memfd_create("window frame", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        void* memory = MAP_FAILED;
        if (ftruncate(fd, static_cast<off_t>(frame->bytes)) == 0)
            memory = mmap(nullptr, frame->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        if (!AttachByDescriptor(display, fd, frame->segment.shmseg)) {
            munmap(memory, frame->bytes);
            return nullptr;
        }
        frame->shared = true;
        frame->pixels = static_cast<std::uint32_t*>(memory);
        frame->segment.shmid = -1;
        frame->segment.shmaddr = static_cast<char*>(memory);
        frame->segment.readOnly = False;
    } else {
        // Xlib converts our layout to the server's as it sends the image.
        frame->own = std::make_unique<std::uint32_t[]>(frame->bytes / 4);
        frame->pixels = frame->own.get();
        frame->image = XCreateImage(display, attributes.visual, attributes.depth, ZPixmap, 0,
                                    nullptr, width, height, 32, width * 4);
        if (frame->image == nullptr) return nullptr;
        frame->image->bits_per_pixel = 32;
        frame->image->byte_order = kHostOrder;
        if (XInitImage(frame->image) == 0) return nullptr;
    }
    frame->image->data = reinterpret_cast<char*>(frame->pixels);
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
    ::Window xwindow = 0;
    Display* display = X11DisplayOf(window_, &xwindow);
    if (display != nullptr) {
        watchedWindow = xwindow;
        watchedWindowGone = false;
        windowGoneTaken_ = false;
        previousErrorHandler = XSetErrorHandler(OnXError);
    }
    // SDL writes its own Motif hints while it creates, shows and first gives out the
    // window's surface; ours must come after all of that to stay.
    // SDL's window surface attaches a System V segment by its id whenever the
    // server offers MIT-SHM, over TCP too; in another IPC namespace that id
    // names someone else's memory. So with MIT-SHM there, frames go through
    // our own frame: shared by descriptor, else put plainly.
    const bool surfaceAttachesById = display != nullptr && XShmQueryExtension(display);
    if (surfaceAttachesById) {
        frame_ = OpenFrame(display, xwindow, request.width, request.height, true);
        if (!frame_) frame_ = OpenFrame(display, xwindow, request.width, request.height, false);
    }
    if (!frame_ && (surfaceAttachesById || SDL_GetWindowSurface(window_) == nullptr)) {
        error = surfaceAttachesById ? "the display's pixel format is not 24-bit true colour"
                                    : std::string(SDL_GetError());
        CloseWindow();
        return false;
    }
    SetFrameHints(window_, request.minimiseBox);
    // The arrow, not whatever the desktop shows behind the window.
    cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (cursor_ != nullptr) SDL_SetCursor(cursor_);
    if (display != nullptr) {
        xDisplay_ = display;
        xFd_ = ConnectionNumber(display);
    }
    // Keys only: no text input, so no input-method work in SDL's pumps.
    SDL_StopTextInput();
    return true;
}

std::uint32_t* SdlSystem::WindowPixels() {
    return frame_ ? frame_->pixels : nullptr;
}

void SdlSystem::Present(const std::uint32_t* pixels, int width, int height) {
    if (window_ == nullptr) return;
    if (frame_) {
        XImage* image = frame_->image;
        const int w = std::min(image->width, width), h = std::min(image->height, height);
        if (pixels != frame_->pixels) {  // drawn elsewhere: copied in first
            for (int y = 0; y < h; ++y) {
                std::memcpy(frame_->pixels + std::size_t(y) * image->width,
                            pixels + std::size_t(y) * width, std::size_t(w) * 4);
            }
        }
        if (frame_->shared) {
            XShmPutImage(frame_->display, frame_->window, frame_->gc, image, 0, 0, 0, 0,
                         static_cast<unsigned>(w), static_cast<unsigned>(h), False);
        } else {
            XPutImage(frame_->display, frame_->window, frame_->gc, image, 0, 0, 0, 0,
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
        }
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
    auto* display = static_cast<Display*>(xDisplay_);
    if (display == nullptr) display = X11DisplayOf(window_);
    frame_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (display != nullptr && watchedWindow != 0) {
        // The errors of destroying a window that is gone already come in here.
        XSync(display, False);
        XSetErrorHandler(previousErrorHandler);
        watchedWindow = 0;
    }
    xFd_ = -1;
    xDisplay_ = nullptr;
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    std::fill(std::begin(downKey_), std::end(downKey_), 0);
}

bool SdlSystem::TakeWindowGone() {
    if (window_ == nullptr || !watchedWindowGone || windowGoneTaken_) return false;
    windowGoneTaken_ = true;
    return true;
}

void SdlSystem::KeepDisplayAwake(bool awake) {
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace pf
