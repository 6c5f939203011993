// x11probe: small X11 client for the end-to-end tests. It finds the game's
// window, reports its geometry, sends the window manager's close request,
// takes screenshots of the client area and types keys through XTEST.
//
//   x11probe serve                reads commands on stdin and answers each with
//                                 one line on stdout, for as long as stdin is open
//   x11probe COMMAND ARGS...      runs one command; prints VALUE, exit status 0 on ok
//   x11probe watch-maps           prints "ready", then one "map ID", "unmap ID" or
//                                 "destroy ID" line per change of a top-level window,
//                                 until killed
//   x11probe png W H OUT.png      writes an opaque grey picture (fixtures)
//   x11probe segment BYTES        makes a System V shared memory segment of BYTES
//                                 in green and magenta bands of 16 pixels, kept
//                                 after the probe ends; prints its id
//
// Commands, answered "ok [VALUE]" or "error MESSAGE":
//   find TITLE                    VALUE: id of a mapped window titled TITLE
//   geometry WIN                  VALUE: "WIDTH HEIGHT X Y" of its client area
//   close WIN                     sends WM_PROTOCOLS / WM_DELETE_WINDOW
//   shot WIN OUT.png [X Y W H]    the client area, or that part of it, as PNG
//   drawn WIN X                   VALUE: "yes" when a pixel at column X or right of
//                                 it is not black, else "no"
//   focused                       VALUE: id of the window with the keyboard focus,
//                                 or "none" / "pointer-root"
//   unfocus                       moves the keyboard focus to no window
//   key down|up KEYSYM            a key event as from the keyboard (e.g. "key down Right")
//   key again KEYSYM              a held key released and pressed again; the server
//                                 dates the press 10 ms later, so that a program reads
//                                 a new press, not the key's own auto-repeat
//   arrow WIN                     VALUE: "yes" when the pointer, moved into the window,
//                                 shows the system's arrow (the cursor font's left_ptr),
//                                 which the root window must not show; else "no"
//
// Exit status: 0 on success, 1 on failure (message on stderr), 2 on bad usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/picture_writer.h"
#include "platform/surface.h"

namespace {

// X errors of the current command (a window may vanish at any time); the
// command then answers with an error instead of ending the probe.
int failures = 0;
std::string lastXError;

int OnXError(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    lastXError = text;
    ++failures;
    return 0;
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

struct Answer {
    bool ok = true;
    std::string text;  // the value, or the error message
};

Answer Ok(std::string value = {}) {
    return {true, std::move(value)};
}
Answer Error(std::string message) {
    return {false, std::move(message)};
}

std::optional<Window> ParseWindow(const std::string& text) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || id == 0) return std::nullopt;
    return static_cast<Window>(id);
}

std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -100000 || value > 100000) return std::nullopt;
    return static_cast<int>(value);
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
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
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

std::string IdText(Window window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    return id;
}

Answer Find(Display* display, const std::string& title) {
    const Window found = FindTitled(display, DefaultRootWindow(display), title);
    if (found == 0) return Error("no mapped window titled \"" + title + "\"");
    return Ok(IdText(found));
}

struct Area {
    int width = 0, height = 0, x = 0, y = 0;
};

std::optional<Area> ClientArea(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    Area area{attributes.width, attributes.height, 0, 0};
    Window child = 0;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &area.x, &area.y, &child))
        return std::nullopt;
    return area;
}

Answer Geometry(Display* display, Window window) {
    const std::optional<Area> area = ClientArea(display, window);
    if (!area) return Error("cannot read the geometry of the window");
    return Ok(std::to_string(area->width) + " " + std::to_string(area->height) + " " +
              std::to_string(area->x) + " " + std::to_string(area->y));
}

// What a window manager sends when the user asks to close a window.
Answer Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    return Ok();
}

// One colour channel of a pixel value, scaled to 0..255 through its mask.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long max = 0;

    explicit Channel(unsigned long m) : mask(m) {
        while (m != 0 && (m & 1u) == 0) {
            m >>= 1;
            ++shift;
        }
        max = m;
    }
    std::uint32_t Of(unsigned long pixel) const {
        if (max == 0) return 0;
        return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
    }
};

// Pixels of `image` as opaque ARGB. 32-bit images (what a depth-24 screen
// uses) are read straight from their rows; others go through XGetPixel.
pf::Surface Convert(XImage* image) {
    pf::Surface picture(image->width, image->height);
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    const bool direct = image->bits_per_pixel == 32;
    const bool nativeOrder =
        (image->byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const bool plainRgb =
        image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int row = 0; row < image->height; ++row) {
        const char* line = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
        std::uint32_t* out = &picture.At(0, row);
        for (int col = 0; col < image->width; ++col) {
            unsigned long p = 0;
            if (direct) {
                std::uint32_t value = 0;
                std::memcpy(&value, line + static_cast<std::ptrdiff_t>(col) * 4, 4);
                p = nativeOrder ? value : __builtin_bswap32(value);
            } else {
                p = XGetPixel(image, col, row);
            }
            out[col] = plainRgb ? 0xFF000000u | static_cast<std::uint32_t>(p & 0xFFFFFF)
                                : pf::Argb(255, red.Of(p), green.Of(p), blue.Of(p));
        }
    }
    return picture;
}

// The part (x, y, width, height) of the client area, clipped to it; the whole
// area when width is 0.
std::optional<pf::Surface> Capture(Display* display, Window window, int x = 0, int y = 0,
                                   int width = 0, int height = 0) {
    const std::optional<Area> area = ClientArea(display, window);
    if (!area) return std::nullopt;
    if (width == 0) {
        width = area->width;
        height = area->height;
    }
    const int x1 = std::min(x + width, area->width), y1 = std::min(y + height, area->height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x1 <= x || y1 <= y) return std::nullopt;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(x1 - x),
                              static_cast<unsigned>(y1 - y), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    pf::Surface picture = Convert(image);
    XDestroyImage(image);
    return picture;
}

bool Save(const pf::Surface& picture, const std::string& path, std::string& error) {
    try {
        assets::WriteFile(path, assets::EncodePng(picture));
        return true;
    } catch (const std::exception& e) {
        error = "cannot write " + path + ": " + e.what();
        return false;
    }
}

Answer Shot(Display* display, Window window, const std::string& path, int x, int y, int width,
            int height) {
    const std::optional<pf::Surface> picture = Capture(display, window, x, y, width, height);
    if (!picture) return Error("cannot capture the window");
    std::string error;
    if (!Save(*picture, path, error)) return Error(error);
    return Ok();
}

// The game's window stays black (but for the loading text at the top left)
// until the first scene is presented.
Answer Drawn(Display* display, Window window, int fromX) {
    const std::optional<pf::Surface> picture = Capture(display, window, fromX, 0, 100000, 100000);
    if (!picture) return Error("cannot capture the window right of x " + std::to_string(fromX));
    for (std::uint32_t p : picture->pixels) {
        if (pf::RgbOf(p) != 0) return Ok("yes");
    }
    return Ok("no");
}

Answer Key(Display* display, const std::string& direction, const std::string& name) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        return Error("the X server has no XTEST extension");
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) return Error("no key for the keysym \"" + name + "\"");
    if (direction == "again") {
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XTestFakeKeyEvent(display, code, True, 10);
    } else {
        XTestFakeKeyEvent(display, code, direction == "down" ? True : False, CurrentTime);
    }
    return Ok();
}

Answer Focused(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None) return Ok("none");
    if (focus == PointerRoot) return Ok("pointer-root");
    return Ok(IdText(focus));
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

// Whether the pointer over the window shows the arrow. The arrow to compare
// with is shown on a small window of our own, and the root's cursor beside it,
// at a corner of the screen that the game's window does not cover. The
// reference window is override-redirect, so watch-maps does not report it.
Answer Arrow(Display* d, Window window) {
    int events = 0, errors = 0;
    if (!XFixesQueryExtension(d, &events, &errors))
        return Error("the X server has no XFIXES extension");
    const std::optional<Area> area = ClientArea(d, window);
    if (!area) return Error("cannot read the geometry of the window");
    const Window root = DefaultRootWindow(d);
    Window ignored = 0;
    int oldX = 0, oldY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(d, root, &ignored, &ignored, &oldX, &oldY, &winX, &winY, &mask);

    const int cornerX = area->x > 40 ? 0 : DisplayWidth(d, DefaultScreen(d)) - 20;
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
    XFreeCursor(d, attributes.cursor);
    const CursorLook shown = CursorAt(d, window, area->width / 2, area->height / 2);
    XWarpPointer(d, None, root, 0, 0, 0, 0, oldX, oldY);
    if (arrow.pixels.empty() || arrow == onRoot)
        return Error("the root window shows the arrow too; nothing to tell");
    return Ok(shown == arrow ? "yes" : "no");
}

Answer Usage(const std::string& command) {
    return Error("bad command: " + command);
}

// Runs one command: `words` are the command and its arguments; the rest of
// the line after the command is `rest` (a title may hold spaces).
Answer Run(Display* display, const std::vector<std::string>& words, const std::string& rest) {
    if (words.empty()) return Usage("(empty)");
    const std::string& command = words[0];
    failures = 0;
    Answer answer;
    if (command == "find" && !rest.empty()) {
        answer = Find(display, rest);
    } else if (command == "focused" && words.size() == 1) {
        answer = Focused(display);
    } else if (command == "unfocus" && words.size() == 1) {
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
    } else if (command == "key" && words.size() == 3 &&
               (words[1] == "down" || words[1] == "up" || words[1] == "again")) {
        answer = Key(display, words[1], words[2]);
    } else {
        const std::optional<Window> window =
            words.size() >= 2 ? ParseWindow(words[1]) : std::nullopt;
        if (!window) return Usage(command + (words.size() >= 2 ? " " + words[1] : ""));
        if (command == "geometry" && words.size() == 2) {
            answer = Geometry(display, *window);
        } else if (command == "close" && words.size() == 2) {
            answer = Close(display, *window);
        } else if (command == "shot" && (words.size() == 3 || words.size() == 7)) {
            int part[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4 && words.size() == 7; ++i) {
                const std::optional<int> value = ParseInt(words[3 + i]);
                if (!value || (i >= 2 && *value <= 0)) return Usage(command);
                part[i] = *value;
            }
            answer = Shot(display, *window, words[2], part[0], part[1], part[2], part[3]);
        } else if (command == "drawn" && words.size() == 3 && ParseInt(words[2])) {
            answer = Drawn(display, *window, *ParseInt(words[2]));
        } else if (command == "arrow" && words.size() == 2) {
            answer = Arrow(display, *window);
        } else {
            return Usage(command);
        }
    }
    // Every request done (and every X error in), before answering.
    XSync(display, False);
    if (answer.ok && failures > 0) return Error("X error: " + lastXError);
    return answer;
}

int Serve() {
    DisplayPtr display = Open();
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        std::string rest;
        if (!words.empty()) {
            const std::size_t start =
                line.find_first_not_of(" \t", line.find(words[0]) + words[0].size());
            if (start != std::string::npos) rest = line.substr(start);
        }
        const Answer answer = Run(display.get(), words, rest);
        std::printf("%s%s%s\n", answer.ok ? "ok" : "error", answer.text.empty() ? "" : " ",
                    answer.text.c_str());
        std::fflush(stdout);
    }
    return 0;
}

int WatchMaps() {
    DisplayPtr display = Open();
    const Window root = DefaultRootWindow(display.get());
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    XSync(display.get(), False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event{};
        XNextEvent(display.get(), &event);
        // Override-redirect windows (menus, the probe's own reference window)
        // are no top-level windows of a program.
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            std::printf("map 0x%lx\n", event.xmap.window);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            std::printf("unmap 0x%lx\n", event.xunmap.window);
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == root) {
            std::printf("destroy 0x%lx\n", event.xdestroywindow.window);
        }
        std::fflush(stdout);
    }
}

int WritePlain(int width, int height, const std::string& path) {
    std::string error;
    if (Save(pf::Surface(width, height, pf::Argb(255, 128, 128, 128)), path, error)) return 0;
    std::fprintf(stderr, "x11probe: %s\n", error.c_str());
    return 1;
}

int UsageExit() {
    std::fprintf(stderr,
                 "usage: x11probe serve | watch-maps | png WIDTH HEIGHT OUT.png | segment BYTES |\n"
                 "       find TITLE | geometry WIN | close WIN | shot WIN OUT.png [X Y W H] |\n"
                 "       drawn WIN X | focused | unfocus | key down|up KEYSYM | arrow WIN\n");
    return 2;
}

// A segment that is somebody else's: what a program attaching by id in
// another IPC namespace would show in its window instead of its own frame.
// Open to all, as SDL makes its window surfaces' segments: the server then
// lets even a client without credentials (over TCP) attach it.
int MakeSegment(std::size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0666);
    if (id < 0) {
        std::perror("x11probe: shmget");
        return 1;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        std::perror("x11probe: shmat");
        return 1;
    }
    auto* words = static_cast<std::uint32_t*>(address);
    for (std::size_t i = 0; i < bytes / 4; ++i) words[i] = (i / 16) % 2 ? 0xFF00FFu : 0x00FF00u;
    shmdt(address);
    std::printf("%d\n", id);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageExit();
    const std::string command = argv[1];
    if (command == "serve" && argc == 2) return Serve();
    if (command == "watch-maps" && argc == 2) return WatchMaps();
    if (command == "png") {
        if (argc != 5) return UsageExit();
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return UsageExit();
        return WritePlain(width, height, argv[4]);
    }
    if (command == "segment") {
        const long bytes = argc == 3 ? std::atol(argv[2]) : 0;
        if (bytes <= 0 || bytes > (1l << 30)) return UsageExit();
        return MakeSegment(static_cast<std::size_t>(bytes));
    }
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::string rest;
    for (int i = 2; i < argc; ++i) rest += (i > 2 ? " " : "") + std::string(argv[i]);
    DisplayPtr display = Open();
    const Answer answer = Run(display.get(), words, rest);
    if (!answer.ok) {
        std::fprintf(stderr, "x11probe: %s\n", answer.text.c_str());
        return answer.text.rfind("bad command", 0) == 0 ? UsageExit() : 1;
    }
    if (!answer.text.empty()) std::printf("%s\n", answer.text.c_str());
    return 0;
}
