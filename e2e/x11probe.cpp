// x11probe: small X11 client for the end-to-end tests. It finds the game's
// window, reports its geometry, sends the window manager's close request and
// takes screenshots of the client area.
//
//   x11probe find-window TITLE [TIMEOUT_MS]      prints the id of the mapped window
//   x11probe geometry WIN                        prints "WIDTH HEIGHT X Y" (client area)
//   x11probe close WIN                           sends WM_PROTOCOLS / WM_DELETE_WINDOW
//   x11probe shot WIN OUT.png                    prints the capture time (ms)
//   x11probe shots WIN PREFIX COUNT INTERVAL_MS  COUNT shots PREFIX-NNN.png, one
//                                                "FILE TIME_MS" line each
//   x11probe wait-drawn WIN X [TIMEOUT_MS]       waits until a pixel at column X or right
//                                                of it is not black
//   x11probe watch-maps [MAX_MS]                 prints "ready", then one "map ID",
//                                                "unmap ID" or "destroy ID" line per
//                                                change of a top-level window, until
//                                                killed or MAX_MS (default 60000) passed
//   x11probe arrow-cursor WIN [TIMEOUT_MS]       moves the pointer into the window and waits
//                                                until it shows the system's arrow (the
//                                                cursor font's left_ptr), which the root
//                                                window must not show; puts the pointer back
//   x11probe wait-key KEYSYM down|up [TIMEOUT_MS]
//                                                waits until the X server's keymap has the
//                                                key in that state
//   x11probe png WIDTH HEIGHT OUT.png            writes an opaque grey picture (fixtures)
//
// Exit status: 0 on success, 1 on failure (message on stderr), 2 on bad usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/picture_writer.h"
#include "platform/surface.h"

namespace {

int failures = 0;

int OnXError(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "x11probe: X error: %s\n", text);
    ++failures;
    return 0;
}

long NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec) * 1000L + ts.tv_nsec / 1000000L;
}

void SleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "x11probe: cannot open display \"%s\"\n", name ? name : "");
        std::exit(1);
    }
    XSetErrorHandler(OnXError);
    return DisplayPtr(display);
}

Window ParseWindow(const char* text) {
    char* end = nullptr;
    unsigned long id = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || id == 0) {
        std::fprintf(stderr, "x11probe: not a window id: %s\n", text);
        std::exit(2);
    }
    return static_cast<Window>(id);
}

std::optional<std::string> TextProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::string text;
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (format != 8) return std::nullopt;
    return text;
}

bool Titled(Display* display, Window window, const std::string& title) {
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    for (Atom property : {static_cast<Atom>(XA_WM_NAME), netName}) {
        if (TextProperty(display, window, property) == title) return true;
    }
    return false;
}

// Depth-first search for a viewable window with the given title.
Window FindTitled(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state == IsViewable && Titled(display, children[i], title)) {
            found = children[i];
        } else {
            found = FindTitled(display, children[i], title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

int FindWindow(const std::string& title, long timeoutMs) {
    DisplayPtr display = Open();
    const long deadline = NowMs() + timeoutMs;
    for (;;) {
        Window found = FindTitled(display.get(), DefaultRootWindow(display.get()), title);
        if (found != 0) {
            std::printf("0x%lx\n", static_cast<unsigned long>(found));
            return 0;
        }
        if (NowMs() >= deadline) break;
        SleepMs(20);
    }
    std::fprintf(stderr, "x11probe: no mapped window titled \"%s\" within %ld ms\n", title.c_str(),
                 timeoutMs);
    return 1;
}

bool ClientArea(Display* display, Window window, int& width, int& height, int& x, int& y) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return failures == 0;
}

int Geometry(Window window) {
    DisplayPtr display = Open();
    int width = 0, height = 0, x = 0, y = 0;
    if (!ClientArea(display.get(), window, width, height, x, y)) {
        std::fprintf(stderr, "x11probe: cannot read the geometry of 0x%lx\n", window);
        return 1;
    }
    std::printf("%d %d %d %d\n", width, height, x, y);
    return 0;
}

// What a window manager sends when the user asks to close a window.
int Close(Window window) {
    DisplayPtr display = Open();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    XSync(display.get(), False);
    return failures == 0 ? 0 : 1;
}

int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    unsigned long value = (pixel & mask) >> ShiftOf(mask);
    unsigned long max = mask >> ShiftOf(mask);
    return static_cast<std::uint32_t>(value * 255 / max);
}

// The client area as opaque ARGB; empty on failure.
std::optional<pf::Surface> Capture(Display* display, Window window) {
    int width = 0, height = 0, x = 0, y = 0;
    if (!ClientArea(display, window, width, height, x, y)) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    pf::Surface picture(width, height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            picture.At(col, row) =
                pf::Argb(255, Channel(p, image->red_mask), Channel(p, image->green_mask),
                         Channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

bool Save(const pf::Surface& picture, const std::string& path) {
    try {
        assets::WriteFile(path, assets::EncodePng(picture));
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11probe: cannot write %s: %s\n", path.c_str(), error.what());
        return false;
    }
}

int Shot(Window window, const std::string& path) {
    DisplayPtr display = Open();
    std::optional<pf::Surface> picture = Capture(display.get(), window);
    const long when = NowMs();
    if (!picture) {
        std::fprintf(stderr, "x11probe: cannot capture 0x%lx\n", window);
        return 1;
    }
    if (!Save(*picture, path)) return 1;
    std::printf("%ld\n", when);
    return 0;
}

// Captures first and encodes afterwards, so that the spacing of the shots is
// not stretched by the PNG encoder.
int Shots(Window window, const std::string& prefix, int count, long intervalMs) {
    DisplayPtr display = Open();
    std::vector<std::pair<pf::Surface, long>> taken;
    long next = NowMs();
    for (int i = 0; i < count; ++i) {
        std::optional<pf::Surface> picture = Capture(display.get(), window);
        if (!picture) {
            std::fprintf(stderr, "x11probe: cannot capture 0x%lx (shot %d)\n", window, i);
            return 1;
        }
        taken.emplace_back(std::move(*picture), NowMs());
        next += intervalMs;
        const long wait = next - NowMs();
        if (i + 1 < count && wait > 0) SleepMs(wait);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "-%03zu.png", i);
        const std::string path = prefix + name;
        if (!Save(taken[i].first, path)) return 1;
        std::printf("%s %ld\n", path.c_str(), taken[i].second);
    }
    return 0;
}

// The game's window stays black (but for the loading text at the top left)
// until the first scene is presented.
int WaitDrawn(Window window, int fromX, long timeoutMs) {
    DisplayPtr display = Open();
    const long deadline = NowMs() + timeoutMs;
    for (;;) {
        std::optional<pf::Surface> picture = Capture(display.get(), window);
        if (!picture) {
            std::fprintf(stderr, "x11probe: cannot capture 0x%lx\n", window);
            return 1;
        }
        for (int y = 0; y < picture->height; ++y) {
            for (int x = fromX; x < picture->width; ++x) {
                if (pf::RgbOf(picture->At(x, y)) != 0) {
                    std::printf("%ld\n", NowMs());
                    return 0;
                }
            }
        }
        if (NowMs() >= deadline) break;
        SleepMs(5);
    }
    std::fprintf(stderr, "x11probe: nothing drawn right of x %d within %ld ms\n", fromX, timeoutMs);
    return 1;
}

int WatchMaps(long maxMs) {
    DisplayPtr display = Open();
    const Window root = DefaultRootWindow(display.get());
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    XSync(display.get(), False);
    std::printf("ready\n");
    std::fflush(stdout);
    const long deadline = NowMs() + maxMs;
    while (NowMs() < deadline) {
        if (XPending(display.get()) == 0) {
            SleepMs(2);
            continue;
        }
        XEvent event{};
        XNextEvent(display.get(), &event);
        if (event.type == MapNotify && event.xmap.event == root) {
            std::printf("map 0x%lx\n", event.xmap.window);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            std::printf("unmap 0x%lx\n", event.xunmap.window);
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == root) {
            std::printf("destroy 0x%lx\n", event.xdestroywindow.window);
        }
        std::fflush(stdout);
    }
    return 0;
}

// The cursor the server shows, as pixels and hot spot.
struct CursorLook {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const CursorLook&) const = default;
};

CursorLook CursorAt(Display* display, Window window, int x, int y) {
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    CursorLook look;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return look;
    look.width = image->width;
    look.height = image->height;
    look.xhot = image->xhot;
    look.yhot = image->yhot;
    look.pixels.assign(image->pixels, image->pixels + std::size_t{image->width} * image->height);
    XFree(image);
    return look;
}

int ArrowCursor(Window window, long timeoutMs) {
    DisplayPtr display = Open();
    Display* d = display.get();
    int events = 0, errors = 0;
    if (!XFixesQueryExtension(d, &events, &errors)) {
        std::fprintf(stderr, "x11probe: the X server has no XFIXES extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    Window ignored = 0;
    int oldX = 0, oldY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(d, root, &ignored, &ignored, &oldX, &oldY, &winX, &winY, &mask);
    int width = 0, height = 0, x = 0, y = 0;
    if (!ClientArea(d, window, width, height, x, y)) return 1;

    // The reference arrow on a small window of our own, and the root's cursor,
    // both at a corner of the screen that the game's window does not cover.
    const int cornerX = x > 40 ? 0 : DisplayWidth(d, DefaultScreen(d)) - 20;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(d, XC_left_ptr);
    const Window reference =
        XCreateWindow(d, root, cornerX, 0, 10, 10, 0, CopyFromParent, InputOnly, CopyFromParent,
                      CWOverrideRedirect | CWCursor, &attributes);
    const CursorLook onRoot = CursorAt(d, root, cornerX + 15, 15);
    XMapWindow(d, reference);
    const CursorLook arrow = CursorAt(d, reference, 5, 5);
    XDestroyWindow(d, reference);
    int status = 1;
    if (arrow.pixels.empty() || arrow == onRoot) {
        std::fprintf(stderr, "x11probe: the root window shows the arrow too; nothing to tell\n");
    } else {
        const long deadline = NowMs() + timeoutMs;
        CursorLook shown;
        for (;;) {
            shown = CursorAt(d, window, width / 2, height / 2);
            if (shown == arrow) {
                status = 0;
                break;
            }
            if (NowMs() >= deadline) {
                std::fprintf(stderr,
                             "x11probe: over 0x%lx the cursor is %dx%d, hot spot (%d, %d)%s; "
                             "the arrow is %dx%d, hot spot (%d, %d)\n",
                             window, shown.width, shown.height, shown.xhot, shown.yhot,
                             shown == onRoot ? " (the root window's)" : "", arrow.width,
                             arrow.height, arrow.xhot, arrow.yhot);
                break;
            }
            SleepMs(20);
        }
    }
    XWarpPointer(d, None, root, 0, 0, 0, 0, oldX, oldY);
    XSync(d, False);
    return failures == 0 ? status : 1;
}

int WaitKey(const char* name, bool down, long timeoutMs) {
    DisplayPtr display = Open();
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display.get(), sym);
    if (code == 0) {
        std::fprintf(stderr, "x11probe: no key for \"%s\"\n", name);
        return 2;
    }
    const long deadline = NowMs() + timeoutMs;
    for (;;) {
        char keys[32] = {};
        XQueryKeymap(display.get(), keys);
        if (((keys[code / 8] >> (code % 8)) & 1) == (down ? 1 : 0)) return 0;
        if (NowMs() >= deadline) break;
        SleepMs(10);
    }
    std::fprintf(stderr, "x11probe: %s not %s within %ld ms\n", name, down ? "down" : "up",
                 timeoutMs);
    return 1;
}

int WritePlain(int width, int height, const std::string& path) {
    return Save(pf::Surface(width, height, pf::Argb(255, 128, 128, 128)), path) ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: x11probe find-window TITLE [TIMEOUT_MS] | geometry WIN | close WIN |\n"
                 "       shot WIN OUT.png | shots WIN PREFIX COUNT INTERVAL_MS |\n"
                 "       wait-drawn WIN X [TIMEOUT_MS] | watch-maps [MAX_MS] |\n"
                 "       arrow-cursor WIN [TIMEOUT_MS] | wait-key KEYSYM down|up [TIMEOUT_MS] |\n"
                 "       png WIDTH HEIGHT OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "watch-maps" && argc <= 3)
        return WatchMaps(argc == 3 ? std::atol(argv[2]) : 60000);
    if (argc < 3) return Usage();
    if (command == "find-window" && (argc == 3 || argc == 4)) {
        return FindWindow(argv[2], argc == 4 ? std::atol(argv[3]) : 5000);
    }
    if (command == "geometry" && argc == 3) return Geometry(ParseWindow(argv[2]));
    if (command == "close" && argc == 3) return Close(ParseWindow(argv[2]));
    if (command == "shot" && argc == 4) return Shot(ParseWindow(argv[2]), argv[3]);
    if (command == "shots" && argc == 6) {
        const int count = std::atoi(argv[4]);
        const long interval = std::atol(argv[5]);
        if (count <= 0 || count > 1000 || interval < 0) return Usage();
        return Shots(ParseWindow(argv[2]), argv[3], count, interval);
    }
    if (command == "wait-drawn" && (argc == 4 || argc == 5)) {
        return WaitDrawn(ParseWindow(argv[2]), std::atoi(argv[3]),
                         argc == 5 ? std::atol(argv[4]) : 10000);
    }
    if (command == "arrow-cursor" && (argc == 3 || argc == 4))
        return ArrowCursor(ParseWindow(argv[2]), argc == 4 ? std::atol(argv[3]) : 10000);
    if (command == "wait-key" && (argc == 4 || argc == 5)) {
        const std::string state = argv[3];
        if (state != "down" && state != "up") return Usage();
        return WaitKey(argv[2], state == "down", argc == 5 ? std::atol(argv[4]) : 10000);
    }
    if (command == "png" && argc == 5) {
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return Usage();
        return WritePlain(width, height, argv[4]);
    }
    return Usage();
}
