// startup_watch: watches a game start on an X display, from outside.
//
//   startup_watch TITLE START_NS [TIMEOUT_MS]
//
// START_NS is the wall clock (CLOCK_REALTIME, as `date +%s%N`) at which the
// game was started. Prints, in ms from then:
//   window  the game's window (titled TITLE) is mapped
//   frame   the window first shows anything but black (the first frame drawn)
//   scene   at least half of the window is not black (the first scene)
// Each line reads "NAME MS", or "NAME -" when it did not happen in time.
// Exit status 0 when the scene was seen, 1 otherwise, 2 on bad usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;  // the window may vanish between two requests
}

bool TitleIs(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    bool same = false;
    if (XFetchName(display, window, &name) && name != nullptr) {
        same = title == name;
        XFree(name);
    }
    return same;
}

// A mapped window titled `title` anywhere below `root`, or None.
Window FindWindow(Display* display, Window root, const std::string& title) {
    Window parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned k = 0; k < count && found == None; ++k) {
        XWindowAttributes attributes;
        if (TitleIs(display, children[k], title) &&
            XGetWindowAttributes(display, children[k], &attributes) &&
            attributes.map_state == IsViewable) {
            found = children[k];
        } else {
            found = FindWindow(display, children[k], title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The share of the window's pixels that are not black, or −1 when it cannot be read.
double LitShare(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    long lit = 0;
    for (int y = 0; y < image->height; ++y) {
        if (image->bits_per_pixel == 32) {  // the usual case: read the row directly
            const char* row = image->data + static_cast<long>(y) * image->bytes_per_line;
            for (int x = 0; x < image->width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, row + 4 * x, 4);
                if ((p & 0xFFFFFF) != 0) ++lit;
            }
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) ++lit;
        }
    }
    const double share =
        static_cast<double>(lit) / (static_cast<double>(image->width) * image->height);
    XDestroyImage(image);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_watch TITLE START_NS [TIMEOUT_MS]\n");
        return 2;
    }
    const std::string title = argv[1];
    const double start = std::strtod(argv[2], nullptr) / 1e6;
    const double timeout = argc > 3 ? std::strtod(argv[3], nullptr) : 10000;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_watch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    double window = -1, frame = -1, scene = -1;
    Window id = None;
    while (NowMs() - start < timeout && scene < 0) {
        if (id == None) {
            id = FindWindow(display, DefaultRootWindow(display), title);
            if (id != None) window = NowMs() - start;
            continue;
        }
        const double share = LitShare(display, id);
        const double at = NowMs() - start;
        if (share > 0 && frame < 0) frame = at;
        if (share >= 0.5) scene = at;
    }
    auto print = [](const char* name, double ms) {
        if (ms < 0) {
            std::printf("%s -\n", name);
        } else {
            std::printf("%s %.0f\n", name, ms);
        }
    };
    print("window", window);
    print("frame", frame);
    print("scene", scene);
    XCloseDisplay(display);
    return scene >= 0 ? 0 : 1;
}
