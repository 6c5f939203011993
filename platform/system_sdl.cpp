#include "platform/system_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>

#include "platform/keys.h"
#include "platform/timer.h"

namespace pf {

namespace {

Uint32 tickEventType = static_cast<Uint32>(-1);

std::uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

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

// ALSA writes lines of its own to stderr when no sound card answers. While
// the device opens they go nowhere: the silent output says why in one line.
class QuietAlsa {
  public:
    QuietAlsa() {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
        library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);  // SDL's own copy
        if (library_ == nullptr) return;
        set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_ != nullptr) set_(&Quiet);
    }
    ~QuietAlsa() {
        if (set_ != nullptr) set_(nullptr);  // ALSA's default handler again
        if (library_ != nullptr) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void Quiet(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    SetHandler set_ = nullptr;
};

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

// Per-timer state shared with SDL's timer thread; it keeps an absolute
// schedule so that the period does not drift by the thread's lateness.
struct SdlSystem::TimerState {
    int slot = 0;
    int wakeFd = -1;  // written after each tick, to end a Wait
    std::uint32_t period = 0;
    std::uint64_t due = 0;  // MonotonicMs() of the next tick
    std::mutex lock;        // held by the callback while it runs
    bool stopped = false;   // set by StopTimer: a late callback does nothing
};

namespace {

bool sharedAttachFailed = false;
int CatchAttachError(Display*, XErrorEvent*) {
    sharedAttachFailed = true;
    return 0;
}

Uint32 TimerCallback(Uint32 /*interval*/, void* param) {
    auto* state = static_cast<SdlSystem::TimerState*>(param);
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->stopped) return 0;  // 0 ends the timer
    SDL_Event event{};
    event.type = tickEventType;
    event.user.code = state->slot;
    SDL_PushEvent(&event);
    const std::uint64_t one = 1;
    ssize_t written = write(state->wakeFd, &one, sizeof one);
    (void)written;  // a full counter already means "wake up"
    std::uint64_t now = MonotonicMs();
    state->due += state->period;
    if (state->due <= now) state->due = now + 1;  // far behind (suspend): no burst of ticks
    return static_cast<Uint32>(state->due - now);
}

}  // namespace

std::unique_ptr<SdlSystem::SharedFrame> SdlSystem::OpenSharedFrame(int width, int height) {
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
    auto frame = std::make_unique<SharedFrame>();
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

SdlSystem::SdlSystem() = default;

SdlSystem::~SdlSystem() {
    CloseAudio();
    for (int slot = 0; slot < kMaxTimers; ++slot) StopTimer(slot);
    CloseWindow();
    // Ends SDL's timer thread: no callback can reach the states or the
    // descriptor it writes any more.
    if (initialised_) SDL_Quit();
    for (TimerState* state : retiredTimers_) delete state;
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool SdlSystem::Init(std::string& error) {
    if (initialised_) return true;
    // Ctrl+C and SIGTERM end the process the usual way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // X11 only: without a display SDL would otherwise fall back to an invisible
    // off-screen driver and run on with no window at all.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A plain (shared-memory) window surface: the GL-backed one makes SDL destroy
    // and re-create the window the first time it hands out the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL refuses the screen saver for the whole process by default; only a
    // window that asks refuses it, and only while it has the focus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The games take keys, never text, so the input method SDL opens needs no
    // compose table; the locale's own runs to thousands of lines and takes
    // 10-20 ms to read. A table the user named is left as it is.
    const bool noCompose =
        std::getenv("XCOMPOSEFILE") == nullptr && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    const int initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    if (noCompose) unsetenv("XCOMPOSEFILE");
    if (initialised != 0) {
        const char* display = std::getenv("DISPLAY");
        error = (display == nullptr || *display == '\0')
                    ? std::string("no display: DISPLAY is not set (") + SDL_GetError() + ")"
                    : std::string("cannot open the display \"") + display + "\": " + SDL_GetError();
        return false;
    }
    tickEventType = SDL_RegisterEvents(1);
    if (tickEventType == static_cast<Uint32>(-1)) {
        error = "cannot register the timer event";
        SDL_Quit();
        return false;
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        error = "cannot create the timer wake-up descriptor";
        SDL_Quit();
        return false;
    }
    initialised_ = true;
    return true;
}

bool SdlSystem::EventsMayWait(std::uint64_t now) {
    // SDL keeps some work for later pumps: a focus change is reported 200 ms
    // after the X server's event. A pump every 10 ms does that in time.
    constexpr std::uint64_t kPumpAtLeastEveryMs = 10;
    if (xDisplay_ == nullptr || now - lastPump_ >= kPumpAtLeastEveryMs) return true;
    if (XEventsQueued(static_cast<Display*>(xDisplay_), QueuedAlready) > 0) return true;
    pollfd fd{xFd_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

bool SdlSystem::Poll(SysEvent& event) {
    static_assert(kScancodes >= SDL_NUM_SCANCODES);
    // What SDL_PollEvent does, without its pump (several reads of the X
    // connection) when nothing can have come: every key query polls, many
    // times a frame, and nearly always finds nothing.
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        const std::uint64_t now = MonotonicMs();
        if (!EventsMayWait(now)) return false;
        SDL_PumpEvents();
        lastPump_ = now;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
    }
    event = SysEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int scancode = e.key.keysym.scancode;
            int* down = scancode >= 0 && scancode < kScancodes ? &downKey_[scancode] : nullptr;
            const bool repeat = e.key.repeat != 0;
            int key = 0;
            if (down != nullptr && *down != 0 && (e.type == SDL_KEYUP || repeat)) {
                key = *down;  // as the key's down was reported
            } else {
                key = VirtualKeyFromSdl(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
            }
            if (down != nullptr) *down = e.type == SDL_KEYDOWN ? key : 0;
            if (key != 0) {
                event.kind =
                    e.type == SDL_KEYDOWN ? SysEvent::Kind::KeyDown : SysEvent::Kind::KeyUp;
                event.key = key;
                event.repeat = repeat;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                event.kind = SysEvent::Kind::FocusLost;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                event.kind = SysEvent::Kind::FocusGained;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = SysEvent::Kind::CloseRequest;
            break;
        case SDL_QUIT:
            event.kind = SysEvent::Kind::CloseRequest;
            break;
        default:
            if (e.type == tickEventType) {
                event.kind = SysEvent::Kind::TimerTick;
                event.timer = e.user.code;
            }
            break;
    }
    return true;
}

void SdlSystem::Wait(SysEvent& event) {
    // SDL's own blocking wait has other threads wake it through the X connection,
    // which is not safe against the game thread's own use of it (Xlib loses its
    // request sequence). So the timer thread writes to an eventfd instead, and we
    // sleep in poll() on it and on the X connection.
    for (;;) {
        if (Poll(event)) return;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {xFd_, POLLIN, 0}};
        // The timeout is only a safety net; ticks and X events end the sleep.
        poll(fds, xFd_ >= 0 ? 2 : 1, 250);
        std::uint64_t count = 0;
        ssize_t drained = read(wakeFd_, &count, sizeof count);
        (void)drained;
    }
}

// SDL on X11 sends nothing for a key that went down while another window had
// the focus until its first auto-repeat, which it reports as a fresh press;
// the X server's keymap says which keys are down. Its key codes go through the
// same translation as events: keysym, SDL keycode, virtual key, with NumLock
// as SDL sees it.
void SdlSystem::KeysDown(KeySet& keys) {
    keys.reset();
    auto* display = static_cast<Display*>(xDisplay_);
    if (display == nullptr) return;
    char map[32] = {};
    XQueryKeymap(display, map);
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int code = 8; code < 256; ++code) {
        if ((map[code / 8] & (1 << (code % 8))) == 0) continue;
        const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        const int key = VirtualKeyFromSdl(SdlKeycodeFromKeysym(sym), numLock);
        if (key > 0 && key < vk::kCount) keys.set(static_cast<std::size_t>(key));
    }
}

std::uint32_t SdlSystem::Millis() {
    return static_cast<std::uint32_t>(MonotonicMs());
}

void SdlSystem::Sleep(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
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

bool SdlSystem::StartTimer(int slot, std::uint32_t periodMs) {
    if (slot < 0 || slot >= kMaxTimers || periodMs == 0 || !initialised_) return false;
    StopTimer(slot);
    auto* state = new TimerState;
    state->slot = slot;
    state->wakeFd = wakeFd_;
    state->period = periodMs;
    state->due = MonotonicMs() + periodMs;
    SDL_TimerID id = SDL_AddTimer(periodMs, TimerCallback, state);
    if (id == 0) {
        delete state;
        return false;
    }
    timerIds_[slot] = id;
    timerStates_[slot] = state;
    return true;
}

void SdlSystem::StopTimer(int slot) {
    if (slot < 0 || slot >= kMaxTimers || timerIds_[slot] == 0) return;
    // SDL_RemoveTimer does not wait for a callback already under way on the
    // timer thread. Marking the state stopped under its lock waits for such a
    // callback and silences any later one; the state itself is kept until
    // SDL_Quit has ended that thread (one small block per stopped timer).
    SDL_RemoveTimer(timerIds_[slot]);
    timerIds_[slot] = 0;
    TimerState* state = timerStates_[slot];
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->stopped = true;
    }
    retiredTimers_.push_back(state);
    timerStates_[slot] = nullptr;
}

void SdlSystem::KeepDisplayAwake(bool awake) {
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlSystem::AudioThunk(void* self, std::uint8_t* stream, int bytes) {
    auto* system = static_cast<SdlSystem*>(self);
    system->audioCallback_(system->audioUser_, reinterpret_cast<std::int16_t*>(stream),
                           bytes / static_cast<int>(sizeof(std::int16_t)));
}

bool SdlSystem::OpenAudio(AudioFormat& format, AudioCallback callback, void* user,
                          std::string& error) {
    if (audioDevice_ != 0) {
        error = "the sound output is already open";
        return false;
    }
    // SDL's own audio subsystem, brought up only now: a program that plays
    // nothing never touches the sound system.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = format.rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = static_cast<Uint16>(format.frames);
    wanted.callback = &SdlSystem::AudioThunk;
    wanted.userdata = this;
    audioCallback_ = callback;
    audioUser_ = user;
    SDL_AudioSpec got{};
    {
        QuietAlsa quiet;
        // Samples stay 16-bit (SDL converts for the device when it must); rate
        // and channel count are the device's own, the sounds are converted to them.
        audioDevice_ =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    if (audioDevice_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    format.rate = got.freq;
    format.channels = got.channels;
    format.frames = got.samples;
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
}

void SdlSystem::LockAudio() {
    if (audioDevice_ != 0) SDL_LockAudioDevice(audioDevice_);
}

void SdlSystem::UnlockAudio() {
    if (audioDevice_ != 0) SDL_UnlockAudioDevice(audioDevice_);
}

void SdlSystem::CloseAudio() {
    if (audioDevice_ == 0) return;
    // Returns once SDL's audio thread has ended: the callback cannot run after this.
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int VirtualKeyFromSdl(int sym, bool numLock) {
    if (sym >= SDLK_a && sym <= SDLK_z) return vk::kA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return vk::k0 + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return vk::kF1 + (sym - SDLK_F1);
    if (numLock) {
        if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return vk::kNumpad0 + 1 + (sym - SDLK_KP_1);
        if (sym == SDLK_KP_0) return vk::kNumpad0;
        if (sym == SDLK_KP_PERIOD) return vk::kDecimal;
    }
    switch (sym) {
        // The keypad without NumLock.
        case SDLK_KP_0:
            return vk::kInsert;
        case SDLK_KP_1:
            return vk::kEnd;
        case SDLK_KP_2:
            return vk::kDown;
        case SDLK_KP_3:
            return vk::kPageDown;
        case SDLK_KP_4:
            return vk::kLeft;
        case SDLK_KP_5:
            return vk::kClear;
        case SDLK_KP_6:
            return vk::kRight;
        case SDLK_KP_7:
            return vk::kHome;
        case SDLK_KP_8:
            return vk::kUp;
        case SDLK_KP_9:
            return vk::kPageUp;
        case SDLK_KP_PERIOD:
            return vk::kDelete;

        case SDLK_ESCAPE:
            return vk::kEscape;
        case SDLK_LEFT:
            return vk::kLeft;
        case SDLK_RIGHT:
            return vk::kRight;
        case SDLK_UP:
            return vk::kUp;
        case SDLK_DOWN:
            return vk::kDown;
        case SDLK_SPACE:
            return vk::kSpace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::kReturn;
        case SDLK_BACKSPACE:
            return vk::kBackspace;
        case SDLK_TAB:
            return vk::kTab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::kControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::kAlt;
        case SDLK_PAUSE:
            return vk::kPause;
        case SDLK_CAPSLOCK:
            return vk::kCapsLock;
        case SDLK_PAGEUP:
            return vk::kPageUp;
        case SDLK_PAGEDOWN:
            return vk::kPageDown;
        case SDLK_END:
            return vk::kEnd;
        case SDLK_HOME:
            return vk::kHome;
        case SDLK_INSERT:
            return vk::kInsert;
        case SDLK_DELETE:
            return vk::kDelete;
        case SDLK_KP_MULTIPLY:
            return vk::kMultiply;
        case SDLK_KP_PLUS:
            return vk::kAdd;
        case SDLK_KP_MINUS:
            return vk::kSubtract;
        case SDLK_KP_DIVIDE:
            return vk::kDivide;
        case SDLK_SEMICOLON:
            return vk::kSemicolon;
        case SDLK_EQUALS:
            return vk::kEquals;
        case SDLK_COMMA:
            return vk::kComma;
        case SDLK_MINUS:
            return vk::kMinus;
        case SDLK_PERIOD:
            return vk::kPeriod;
        case SDLK_SLASH:
            return vk::kSlash;
        case SDLK_BACKQUOTE:
            return vk::kBackquote;
        case SDLK_LEFTBRACKET:
            return vk::kLeftBracket;
        case SDLK_BACKSLASH:
            return vk::kBackslash;
        case SDLK_RIGHTBRACKET:
            return vk::kRightBracket;
        case SDLK_QUOTE:
            return vk::kQuote;
        default:
            return 0;
    }
}

int SdlKeycodeFromKeysym(unsigned long keysym) {
    // Printable keys: SDL's keycode is the unshifted character.
    if (keysym >= 0x20 && keysym <= 0x7e) {
        if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym - 'A' + 'a');
        return static_cast<int>(keysym);
    }
    if (keysym >= XK_F1 && keysym <= XK_F12) return SDLK_F1 + static_cast<int>(keysym - XK_F1);
    switch (keysym) {
        case XK_Escape:
            return SDLK_ESCAPE;
        case XK_BackSpace:
            return SDLK_BACKSPACE;
        case XK_Tab:
            return SDLK_TAB;
        case XK_Return:
            return SDLK_RETURN;
        case XK_Pause:
            return SDLK_PAUSE;
        case XK_Caps_Lock:
            return SDLK_CAPSLOCK;
        case XK_Prior:
            return SDLK_PAGEUP;
        case XK_Next:
            return SDLK_PAGEDOWN;
        case XK_End:
            return SDLK_END;
        case XK_Home:
            return SDLK_HOME;
        case XK_Left:
            return SDLK_LEFT;
        case XK_Up:
            return SDLK_UP;
        case XK_Right:
            return SDLK_RIGHT;
        case XK_Down:
            return SDLK_DOWN;
        case XK_Insert:
            return SDLK_INSERT;
        case XK_Delete:
            return SDLK_DELETE;
        case XK_Shift_L:
            return SDLK_LSHIFT;
        case XK_Shift_R:
            return SDLK_RSHIFT;
        case XK_Control_L:
            return SDLK_LCTRL;
        case XK_Control_R:
            return SDLK_RCTRL;
        case XK_Alt_L:
            return SDLK_LALT;
        case XK_Alt_R:
        case XK_ISO_Level3_Shift:
            return SDLK_RALT;
        // The keypad: SDL names each key by its digit, whatever NumLock says.
        case XK_KP_Enter:
            return SDLK_KP_ENTER;
        case XK_KP_0:
        case XK_KP_Insert:
            return SDLK_KP_0;
        case XK_KP_1:
        case XK_KP_End:
            return SDLK_KP_1;
        case XK_KP_2:
        case XK_KP_Down:
            return SDLK_KP_2;
        case XK_KP_3:
        case XK_KP_Next:
            return SDLK_KP_3;
        case XK_KP_4:
        case XK_KP_Left:
            return SDLK_KP_4;
        case XK_KP_5:
        case XK_KP_Begin:
            return SDLK_KP_5;
        case XK_KP_6:
        case XK_KP_Right:
            return SDLK_KP_6;
        case XK_KP_7:
        case XK_KP_Home:
            return SDLK_KP_7;
        case XK_KP_8:
        case XK_KP_Up:
            return SDLK_KP_8;
        case XK_KP_9:
        case XK_KP_Prior:
            return SDLK_KP_9;
        case XK_KP_Decimal:
        case XK_KP_Delete:
            return SDLK_KP_PERIOD;
        case XK_KP_Multiply:
            return SDLK_KP_MULTIPLY;
        case XK_KP_Add:
            return SDLK_KP_PLUS;
        case XK_KP_Subtract:
            return SDLK_KP_MINUS;
        case XK_KP_Divide:
            return SDLK_KP_DIVIDE;
        default:
            return 0;
    }
}

}  // namespace pf
