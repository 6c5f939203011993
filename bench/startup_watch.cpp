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
//
// The watch must not slow the game it watches: the X server serves both. A
// plain XGetImage of an 800 × 600 window keeps Xvfb busy for about 14 ms, so
// the window is read through shared memory (about 0.1 ms) where the server
// offers it, and the watch pauses 1 ms between looks.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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

void Pause() {
    const timespec ms{0, 1000000};
    nanosleep(&ms, nullptr);
}

// Reads the window's pixels, through a shared-memory image when it can.
class WindowReader {
  public:
    WindowReader(Display* display, Window window) : display_(display), window_(window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        width_ = attributes.width;
        height_ = attributes.height;
        if (!XShmQueryExtension(display)) return;
        image_ = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                 &segment_, width_, height_);
        if (image_ == nullptr) return;
        segment_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                   IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            Drop();
            return;
        }
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        const bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) &&
                              XShmAttach(display, &segment_) && (XSync(display, False), true);
        shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        if (!attached) {
            Drop();
            return;
        }
        shared_ = true;
    }
    ~WindowReader() { Drop(); }
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    // The share of the window's pixels that are not black, or −1 when it cannot be read.
    double LitShare() {
        if (width_ <= 0 || height_ <= 0) return -1;
        if (shared_)
            return XShmGetImage(display_, window_, image_, 0, 0, AllPlanes) ? Lit(image_) : -1;
        XImage* image = XGetImage(display_, window_, 0, 0, width_, height_, AllPlanes, ZPixmap);
        if (image == nullptr) return -1;
        const double share = Lit(image);
        XDestroyImage(image);
        return share;
    }

  private:
    static double Lit(XImage* image) {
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
        return static_cast<double>(lit) / (static_cast<double>(image->width) * image->height);
    }

    void Drop() {
        if (shared_) XShmDetach(display_, &segment_);
        if (image_ != nullptr && image_->data != nullptr &&
            image_->data != reinterpret_cast<char*>(-1))
            shmdt(image_->data);
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        image_ = nullptr;
        shared_ = false;
    }

    Display* display_;
    Window window_;
    int width_ = 0, height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
};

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
    std::unique_ptr<WindowReader> reader;
    while (NowMs() - start < timeout && scene < 0) {
        if (id == None) {
            id = FindWindow(display, DefaultRootWindow(display), title);
            if (id == None) {
                Pause();
                continue;
            }
            window = NowMs() - start;
            reader = std::make_unique<WindowReader>(display, id);
        }
        const double share = reader->LitShare();
        const double at = NowMs() - start;
        Pause();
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
    reader.reset();
    XCloseDisplay(display);
    return scene >= 0 ? 0 : 1;
}
